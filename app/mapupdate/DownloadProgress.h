#pragma once

// Receives the progress of one file, in the order of the two private
// messages the download dialog handles: SetRange (WM_DOWNLOAD_RANGE) once the
// file's length is known, then SetProgress (WM_DOWNLOAD_PROGRESS) after every
// piece written. Called on the fetching thread.
class DownloadProgress
{
public:
    static constexpr int kRange = 1000;

    virtual ~DownloadProgress() = default;
    virtual void SetRange(int upper) = 0;
    virtual void SetProgress(int perMille, int fileIndex) = 0;
};
