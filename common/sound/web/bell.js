// The programs' beep on a web page (common/sound/web/desktopbeep.cpp rings
// it). A browser starts no sound before the page's first gesture, and an
// audio context made at the first beep starts its clock a second late,
// losing the beeps due meanwhile. So the context is made as the page loads,
// held suspended by the browser, and resumed at the first gesture, before
// the click it belongs to reaches the program: its clock then runs some
// 120 ms after that click, against 200 ms for a context made at the gesture.
// The bell is decoded as the page loads. A new beep stops the one still
// sounding.
(() => {
    let bell = null;
    const context = new AudioContext({ latencyHint: 'interactive' });
    let sounding = null;

    fetch('bell.wav')
        .then((response) => response.arrayBuffer())
        .then((bytes) => new OfflineAudioContext(1, 1, 44100).decodeAudioData(bytes))
        .then((decoded) => { bell = decoded; })
        .catch(() => {});

    const wake = () => {
        if (context.state !== 'running') {
            context.resume();
        }
    };
    for (const gesture of ['pointerdown', 'keydown', 'touchstart']) {
        window.addEventListener(gesture, wake, { capture: true });
    }

    globalThis.smallgamesBell = {
        ring() {
            if (!bell) {
                return;
            }
            if (sounding) {
                sounding.stop();
            }
            sounding = context.createBufferSource();
            sounding.buffer = bell;
            sounding.connect(context.destination);
            sounding.start();
        },
    };
})();
