package org.moonlit.jvmtest.android;

import android.app.Activity;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import org.moonlit.styleshow.AppActivity;

/**
 * The game's host activity as the app fills it in, for the JVM tests: every request it gets is
 * recorded with the thread it came on, and a rewarded video asked for is watched at once.
 */
public final class RecordingActivity extends AppActivity {
    private static final List<String> requests = new ArrayList<>();
    private static RecordingActivity current;
    private static CountDownLatch held;

    @Override
    protected void onHostRequest(Request request, long value) {
        synchronized (RecordingActivity.class) {
            requests.add(request + (value != 0 ? " " + value : "") + " on " + Thread.currentThread().getName());
        }
        if (request == Request.CALL_REWARDED_VIDEO) callCppMethod();
    }

    /** Makes the activity as the system does; its creation loads the game's library. */
    public static void create() {
        current = new RecordingActivity();
        current.onCreate(null);
    }

    /** The libraries the activity names for SDL to load, joined by commas. */
    public static String libraries() {
        return String.join(",", current.getLibraries());
    }

    /** Keeps the UI thread busy until release(): what is posted meanwhile waits. */
    public static void hold() {
        final CountDownLatch latch = new CountDownLatch(1);
        held = latch;
        current.runOnUiThread(() -> {
            try {
                latch.await();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        });
    }

    public static void release() {
        held.countDown();
    }

    /** Every request done so far, one per line, once the UI thread has caught up; forgets them. */
    public static String takeRequests() throws Exception {
        Activity.drainUiThread();
        synchronized (RecordingActivity.class) {
            String all = String.join("\n", requests);
            requests.clear();
            return all;
        }
    }

    /** What the UI thread's banner code would set. */
    public static void squeeze(float level) {
        setScaleLevel(level);
    }
}
