#include "dorvo/chat/answer/copy/answer_image_saving.h"

#include <dorvo/shell/texts.h>
#include <dorvo/state/qml_operation.h>
#include <dorvo/ui_kit/toast_service.h>

namespace dorvo::chat::answer {

AnswerImageSaving::AnswerImageSaving(QObject *parent)
    : QObject(parent)
    // The saver is made with the container of the first save; dropping it later would drop a
    // save that is still running, and its caller would never hear back.
    , m_container([] {})
{
}

AnswerImageSaving::~AnswerImageSaving() = default;

void AnswerImageSaving::setContainer(state::Container *container)
{
    if (m_container.set(container))
        emit containerChanged();
}

QCoro::QmlTask AnswerImageSaving::save(const QString &url)
{
    return state::qmlOperation(this, saveForView(url));
}

QCoro::Task<ui_kit::UiResult> AnswerImageSaving::saveForView(QString url)
{
    state::Container *container = m_container.get();
    if (!container)
        throw std::logic_error("AnswerImageSaving has no container");
    if (!m_saver)
        m_saver = std::make_unique<AnswerImageSaver>(imageSaveServicesOf(*container));
    // The texts of the moment the result arrives: the user may have switched the language.
    const std::shared_ptr<const shell::AppLocalizations> texts =
        container->read(shell::currentTextsProvider)->localizations();
    const api::UiResponseModel result = co_await m_saver->save(std::move(url));
    co_return toViewResult(result, *texts);
}

void AnswerImageSaving::show(const ui_kit::UiResult &result) const
{
    [[maybe_unused]] auto shown = ui_kit::handleUiResponse(ui_kit::ToastService::shared()->presenter(), result);
}

ui_kit::UiResult toViewResult(const api::UiResponseModel &model, const shell::AppLocalizations &texts)
{
    const api::MessageContext context =
        texts.localeName() == QLatin1String("en") ? api::MessageContext::English() : api::MessageContext::German();
    ui_kit::UiResult result;
    switch (model.type()) {
    case api::UiResponseType::success: result.type = ui_kit::UiResult::Type::success; break;
    case api::UiResponseType::error: result.type = ui_kit::UiResult::Type::error; break;
    case api::UiResponseType::cancel: result.type = ui_kit::UiResult::Type::cancel; break;
    }
    result.message = model.localizedMessage(context);
    result.persist = model.persist();
    if (const std::shared_ptr<const api::UiResponseAction> &action = model.action()) {
        result.action = ui_kit::ToastAction{action->label, [action] {
                                                if (action->onPressed) {
                                                    // Runs on; the toast does not wait for it.
                                                    [[maybe_unused]] auto running = action->onPressed();
                                                }
                                            }};
    }
    return result;
}

}  // namespace dorvo::chat::answer

#include "dorvo/chat/answer/copy/moc_answer_image_saving.cpp"
