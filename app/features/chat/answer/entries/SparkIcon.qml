import QtQuick
import Dorvo.HttpImages

// The spark that stands for the assistant's own knowledge.
Image {
    source: PackagedImages.source(Qt.resolvedUrl("assets/img/icons/chat/spark.svg"))
    sourceSize: Qt.size(24, 24)
    width: 24
    height: 24
}
