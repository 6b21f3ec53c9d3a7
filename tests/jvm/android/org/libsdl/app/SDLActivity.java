package org.libsdl.app;

import android.app.Activity;
import android.os.Bundle;

/**
 * Stand-in for SDL's phone activity, with the members the game's host activity uses: the
 * libraries it names are loaded when it is made, and the last one made is mSingleton. SDL's own
 * libraries are not here: of the names, only "main" is loaded, as the library the system property
 * "standin.main" names (the JVM tests' build of the game's library).
 */
public class SDLActivity extends Activity {
    protected static SDLActivity mSingleton;

    protected String[] getLibraries() {
        return new String[] {"SDL2", "main"};
    }

    public void loadLibraries() {
        for (String library : getLibraries()) {
            if (library.equals("main")) System.loadLibrary(System.getProperty("standin.main", "main"));
        }
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        mSingleton = this;
        loadLibraries();
    }
}
