#pragma once

#include "dorvo/chat/answer/copy/answer_image_save.h"

#include <dorvo/state/container.h>
#include <dorvo/state/qml_container_slot.h>
#include <dorvo/ui_kit/result_handler.h>

#include <QCoroQmlTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace dorvo::chat::answer {

/// "Download" of an answer's picture for a view: saves it where the user chooses, through the
/// dialog, the downloads service and the texts of its container (by default its engine's). Its
/// saves end with it; a save that was still running then settles as abandoned.
class AnswerImageSaving : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)

public:
    explicit AnswerImageSaving(QObject *parent = nullptr);
    ~AnswerImageSaving() override;

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);

    /// Saves the picture at `url`; settles with the result to show (never rejects).
    Q_INVOKABLE QCoro::QmlTask save(const QString &url);
    /// Shows a result of save() as a toast (with its "Open folder" action).
    Q_INVOKABLE void show(const dorvo::ui_kit::UiResult &result) const;

    void classBegin() override {}
    void componentComplete() override { m_container.complete(this); }

signals:
    void containerChanged();

private:
    QCoro::Task<ui_kit::UiResult> saveForView(QString url);

    state::QmlContainerSlot m_container;
    std::unique_ptr<AnswerImageSaver> m_saver;
};

/// A save's result in the language of `texts`, as the kit's toasts take it.
ui_kit::UiResult toViewResult(const api::UiResponseModel &model, const shell::AppLocalizations &texts);

}  // namespace dorvo::chat::answer
