package android.app;

import android.os.Bundle;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/**
 * Stand-in for the system's Activity, with only what the game's host activity and SDL's use, so
 * the host activity compiles here and the JVM tests can drive it. Its UI thread is one thread of
 * its own, named "ui", running what is posted in order.
 */
public class Activity {
    private static final ExecutorService ui = Executors.newSingleThreadExecutor(work -> {
        Thread thread = new Thread(work, "ui");
        thread.setDaemon(true);
        return thread;
    });

    protected void onCreate(Bundle savedInstanceState) {}

    public final void runOnUiThread(Runnable action) {
        ui.execute(action);
    }

    /** Waits until everything posted to the UI thread so far has run. */
    public static void drainUiThread() throws Exception {
        ui.submit(() -> {}).get();
    }
}
