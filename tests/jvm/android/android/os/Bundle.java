package android.os;

/** Stand-in for the system's Bundle: an activity's saved state, which the tests never have. */
public final class Bundle {}
