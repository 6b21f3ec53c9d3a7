// page_library.js — JavaScript the program links (--js-library).
//
// SDL's audio calls two helpers of emscripten's own (autoResumeAudioContext, dynCall) that this
// emscripten links only when some library function asks for them: this one does, and the program
// calls it once at start.
mergeInto(LibraryManager.library, {
  web_link_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  web_link_sdl_helpers: function () {},
});
