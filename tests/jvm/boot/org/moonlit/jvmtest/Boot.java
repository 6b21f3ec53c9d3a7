package org.moonlit.jvmtest;

import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.ArrayList;
import java.util.List;

/**
 * Loads the test host classes through a class loader of their own, as a phone loads an app's
 * classes: FindClass from a thread that native code attached then finds only system classes,
 * and the game's library has to keep what it needs from JNI_OnLoad.
 */
public final class Boot {
    private Boot() {}

    /** A loader for the class files under dir, beside (not inside) the system class path. */
    public static ClassLoader loader(String dir) throws Exception {
        return new URLClassLoader(new URL[] {new File(dir).toURI().toURL()}, Boot.class.getClassLoader());
    }

    /** Loads and initialises a class by its dotted name through that loader. */
    public static Class<?> load(ClassLoader loader, String name) throws ClassNotFoundException {
        return Class.forName(name, true, loader);
    }

    /** The names of every live thread, one per line. */
    public static String liveThreads() {
        List<String> names = new ArrayList<>();
        for (Thread t : Thread.getAllStackTraces().keySet()) names.add(t.getName());
        return String.join("\n", names);
    }
}
