import QtQuick
import Dorvo.Shell.Downloads

// The active-downloads panel over the app's downloads: what screens place.
ActiveDownloadsIndicator {
    id: activeDownloads
    downloads: downloadsHandle.notifier ? downloadsHandle.notifier.downloads : []
    onCancelRequested: function (taskId) {
        if (downloadsHandle.notifier)
            downloadsHandle.notifier.cancelDownload(taskId)
    }

    DownloadsHandle { id: downloadsHandle }
}
