// The programs' beep on a web page (common/sound/web/desktopbeep.cpp rings
// it). A browser starts no sound before the page's first gesture, and an
// audio context made later starts its clock late, losing the beeps due
// meanwhile: so the context is made and resumed at the first gesture,
// before the click it belongs to reaches the program. The bell is decoded
// as the page loads. A new beep stops the one still sounding.
(() => {
    let bell = null;
    let context = null;
    let sounding = null;

    fetch('bell.wav')
        .then((response) => response.arrayBuffer())
        .then((bytes) => new OfflineAudioContext(1, 1, 44100).decodeAudioData(bytes))
        .then((decoded) => { bell = decoded; })
        .catch(() => {});

    const wake = () => {
        if (!context) {
            context = new AudioContext({ latencyHint: 'interactive' });
        }
        if (context.state !== 'running') {
            context.resume();
        }
    };
    for (const gesture of ['pointerdown', 'keydown', 'touchstart']) {
        window.addEventListener(gesture, wake, { capture: true });
    }

    globalThis.smallgamesBell = {
        ring() {
            if (!context || !bell) {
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
