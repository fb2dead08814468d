import QtQuick

// The spark that stands for the assistant's own knowledge.
Image {
    source: "assets/img/icons/chat/spark.svg"
    sourceSize: Qt.size(24, 24)
    width: 24
    height: 24
}
