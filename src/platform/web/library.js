// The page's own forms of runtime functions, linked over emscripten's.
mergeInto(LibraryManager.library, {
  // fsync: the saved files live in memory and reach the browser's storage through the page's
  // sync after each saved write (page.js). The runtime's own form, in a build with asyncify,
  // would wait for a sync of the whole mount from wherever it is called, which only the frame
  // loop's stack may do.
  fd_sync__deps: ['$FS'],
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    return FS.getStream(fd) ? 0 : {{{ cDefine('EBADF') }}};
  },
});
