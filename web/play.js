// Runs the page's program from the one module of the three, and when it
// ends (its window closed, or the program ending itself), says so and offers
// to play again.
(() => {
    const screen = document.getElementById('screen');
    const loading = document.getElementById('loading');
    const ended = document.getElementById('ended');
    const again = document.getElementById('again');
    const program = screen.dataset.program;

    const showEnd = () => {
        if (!ended.hidden) {
            return;
        }
        screen.hidden = true;
        loading.hidden = true;
        ended.hidden = false;
        document.title = program;
        again.focus();
    };
    globalThis.smallgamesProgramEnded = showEnd;
    again.addEventListener('click', () => window.location.reload());

    qtLoad({
        arguments: [program],
        qt: {
            containerElements: [screen],
            entryFunction: globalThis.games_entry,
            onLoaded: () => { loading.hidden = true; },
            onExit: showEnd,
        },
    }).catch((error) => {
        loading.textContent = `読み込めませんでした — could not load: ${error}`;
    });
})();
