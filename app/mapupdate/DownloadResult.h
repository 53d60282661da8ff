#pragma once

// Outcome of one DownloadMapFile call. The values are fixed: the download
// worker turns them into the texts the user sees.
enum DownloadResult : int
{
    DL_OK = 0,             // the whole body was stored as the local file
    DL_NOT_FOUND = 1,      // the server answered 404
    DL_SERVER_CLOSED = 2,  // the connection ended before the whole body arrived
    DL_RECEIVE_FAILED = 3, // a receive failed, the time-out included
    DL_FAILED = 4,         // anything else
};
