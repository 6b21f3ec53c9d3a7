package org.moonlit.styleshow;

/** A host activity that offers none of the game's host methods. */
public final class EmptyActivity {
    private EmptyActivity() {}
}
