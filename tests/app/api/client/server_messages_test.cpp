/*
 * Checks how backend error codes become text a user can read, in English and German. Two tables
 * hold the expected texts: one pairs the codes with English, the other pins a selection of German
 * wordings. The first tests run the tables through localizeServerError; the later ones turn an API
 * exception into a UiResponseModel that resolves its text only when given a MessageContext.
 * Connection errors have their own text, tested last. Nothing is sent over a network: the
 * exceptions are built from a bare status code.
 */
#include "dorvo/api/client/api_exception.h"
#include "dorvo/api/client/connection_error_state.h"
#include "dorvo/api/client/response_model.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace dorvo::api;
namespace http = dorvo::http;

namespace {

// The backend's codes with their English texts, in the backend's order.
const std::pair<const char *, const char *> kEnglish[] = {
    {"not_found", "The requested resource could not be found."},
    {"unknown_error", "An unknown server error has occurred."},
    {"chat_thread_id_not_null", "Chat thread ID cannot be empty."},
    {"chat_thread_not_found", "The requested chat could not be found."},
    {"company_name_already_exists", "A company with this name already exists."},
    {"company_not_active", "The company is not active."},
    {"company_not_found", "The specified company could not be found."},
    {"company_principal_not_found", "Company principal not found"},
    {"empty_group_members", "The group must contain at least one member."},
    {"focus_room_invalid_number_of_files", "A maximum of 3 files can be added to the focus room."},
    {"focus_room_multiple_owners_found", "Multiple owners found. A focus room must have exactly one owner."},
    {"focus_room_not_found", "Focus room not found."},
    {"focus_room_owner_not_found", "Focus room owner not found."},
    {"group_not_found", "The specified group could not be found."},
    {"invalid_file_resource_indexing_status", "File resource indexing status is invalid."},
    {"invalid_group_member_company", "A user from a different company cannot be added to this group."},
    {"invalid_group_id_in_permissions", "An invalid group was specified in the permissions."},
    {"invalid_number_of_company_permissions", "Invalid company access permissions."},
    {"invalid_resource_type", "Invalid resource type."},
    {"invalid_user_id_in_permissions", "An invalid user was specified in the permissions."},
    {"malformed_url_string", "The specified URL string is malformed."},
    {"mapping_context_invalid_parameter_type", "Mapping context has a parameter with an invalid type."},
    {"mapping_context_missing_parameter", "Mapping context is missing a required parameter."},
    {"multiple_permissions_for_same_group", "The same group cannot have multiple permissions."},
    {"multiple_permissions_for_same_user", "The same user cannot have multiple permissions."},
    {"oauth_create_user_failed", "Failed to create the user via authentication service."},
    {"oauth_deactivate_user_failed", "Failed to deactivate the user via authentication service."},
    {"oauth_delete_user_failed", "Failed to delete the user via authentication service."},
    {"oauth_reactivate_user_failed", "Failed to reactivate the user via authentication service."},
    {"oauth_update_user_failed", "Failed to update the user via authentication service."},
    {"operation_failed", "The operation could not be completed."},
    {"owner_cannot_have_other_permission", "The space owner cannot be granted any other access permission."},
    {"payment_cancel_subscription_failed", "Failed to cancel subscription at payment provider."},
    {"payment_create_customer_failed", "Failed to create customer at payment provider."},
    {"payment_create_invoice_preview_failed", "Failed to create invoice preview at payment provider."},
    {"payment_create_setup_intent_failed", "Failed to create setup intent at payment provider."},
    {"payment_create_subscription_failed", "Failed to create subscription at payment provider."},
    {"payment_create_transaction_failed", "Failed to create tax id at payment provider."},
    {"payment_customer_has_active_subscription", "Customer already has an active subscription at the payment provider."},
    {"payment_customer_has_no_payment_method", "Customer does not have a payment method at the payment provider."},
    {"payment_delete_customer_failed", "Failed to delete customer at payment provider."},
    {"payment_delete_tax_id_failed", "Failed to delete tax id at payment provider."},
    {"payment_deserialize_webhook_failed", "Failed to deserialize payment provider webhook event."},
    {"payment_get_customer_failed", "Failed to retrieve customer from payment provider."},
    {"payment_get_customer_payment_method_failed", "Failed to retrieve customer's payment method from payment provider."},
    {"payment_get_price_failed", "Failed to get price information from the payment provider."},
    {"payment_get_product_failed", "Failed to get product information from the payment provider."},
    {"payment_get_subscription_failed", "Failed to retrieve subscription at payment provider."},
    {"payment_get_subscription_schedule_failed", "Failed to retrieve subscription schedule at payment provider."},
    {"payment_multiple_subscriptions_found", "Multiple subscriptions found at payment provider."},
    {"payment_multiple_taxids_found", "Multiple taxids found at payment provider."},
    {"payment_no_subscription_found", "No subscription found at payment provider."},
    {"payment_release_subscription_schedule_failed", "Releasing subscription schedule at payment provider failed."},
    {"payment_subscription_already_canceled", "Subscription is already canceled at payment provider."},
    {"payment_update_billing_information_failed", "Failed to update billing information at payment provider."},
    {"payment_update_subscription_failed", "Failed to update subscription at payment provider."},
    {"payment_update_tax_status_failed", "Failed to update tax status at payment provider."},
    {"vies_check_tax_id_failed", "Failed to validate VAT ID."},
    {"private_space_creation_not_allowed", "You are not allowed to create a private space."},
    {"private_space_deletion_not_allowed", "You are not allowed to delete this private space."},
    {"private_space_not_found", "The private space could not be found."},
    {"private_space_update_not_allowed", "You are not allowed to update this private space."},
    {"quota_not_enough_free_seats", "The company does not have enough free seats."},
    {"recording_not_found", "The requested recording could not be found."},
    {"space_multiple_owners_found", "Multiple owners found. A space must have exactly one owner."},
    {"space_not_found", "The requested space could not be found."},
    {"space_owner_not_found", "The owner of the space could not be found."},
    {"tool_authentication_type_currently_unsupported", "Specified tool authentication type currently unsupported."},
    {"tool_not_found", "Tool not found"},
    {"tool_owner_not_found", "Tool owner not found."},
    {"tool_multiple_owners_found", "Multiple owners found. A tool must have exactly one owner."},
    {"user_cannot_delete_self", "User cannot delete themselves."},
    {"user_email_already_exists", "The email address is already in use."},
    {"user_insufficient_permission", "You do not have sufficient permissions to perform this action."},
    {"user_not_found", "The specified user could not be found."},
    {"quarn_create_chat_stream_failed", "The Quarn service failed to initialize the chat stream."},
    {"quarn_create_file_failed", "The Quarn service failed to upload the file."},
    {"quarn_create_folder_failed", "The Quarn service failed to create the folder."},
    {"quarn_create_instance_failed", "The Quarn service failed to create the requested instance."},
    {"quarn_create_instance_api_key_failed", "The Quarn service failed to generate an API key."},
    {"quarn_create_space_failed", "The Quarn service failed to create the space."},
    {"quarn_delete_instance_failed", "The Quarn service failed to delete the instance."},
    {"quarn_delete_instance_api_key_failed", "The Quarn service failed to delete the API key."},
    {"quarn_delete_resource_failed", "The Quarn service failed to delete the resource."},
    {"quarn_delete_space_failed", "The Quarn service failed to delete the space."},
    {"quarn_extract_information_failed", "The Quarn service failed to extract information from the data."},
    {"quarn_get_file_download_link_failed", "The Quarn service could not retrieve the file download link."},
    {"quarn_get_instance_api_keys_failed", "The Quarn service failed to fetch the API keys."},
    {"quarn_get_resource_details_failed", "The Quarn service failed to fetch resource details."},
    {"quarn_get_resources_failed", "The Quarn service failed to fetch the resources."},
    {"quarn_instance_not_found", "The requested Quarn instance was not found."},
    {"quarn_instance_api_key_not_found", "The Quarn API key was not found."},
    {"quarn_no_ancestor_space_found", "No parent space was found for this resource in Quarn."},
    {"quarn_retry_indexing_file_resource_failed", "The Quarn service failed to re-index the file."},
    {"quarn_resource_not_found", "The requested resource was not found in Quarn."},
    {"quarn_search_resources_failed", "The search operation failed within the Quarn service."},
    {"quarn_space_not_found", "The requested space was not found in Quarn."},
    {"quarn_update_resource_failed", "The Quarn service failed to update the resource."},
    {"quarn_update_space_failed", "The Quarn service failed to update the space."},
};

// The German texts that are fixed word for word.
const std::pair<const char *, const char *> kGerman[] = {
    {"not_found", "Die angeforderte Ressource konnte nicht gefunden werden."},
    {"unknown_error", "Ein unbekannter Serverfehler ist aufgetreten."},
    {"operation_failed", "Die Operation konnte nicht abgeschlossen werden."},
    {"chat_thread_not_found", "Der angeforderte Chat konnte nicht gefunden werden."},
    {"company_not_found", "Die angegebene Organisation konnte nicht gefunden werden."},
    {"focus_room_invalid_number_of_files", "Es können maximal 3 Dateien zum Fokusraum hinzugefügt werden."},
    {"group_not_found", "Die angegebene Gruppe konnte nicht gefunden werden."},
    {"invalid_resource_type", "Ungültiger Ressourcentyp."},
    {"mapping_context_missing_parameter", "Im Mapping-Kontext fehlt ein erforderlicher Parameter."},
    {"multiple_permissions_for_same_user", "Derselbe Benutzer kann nicht mehrere Berechtigungen haben."},
    {"oauth_create_user_failed", "Das Erstellen des Benutzers über den Authentifizierungsdienst ist fehlgeschlagen."},
    {"owner_cannot_have_other_permission", "Dem Space Besitzer können keine weiteren Zugriffsberechtigungen erteilt werden."},
    {"payment_create_subscription_failed", "Das Erstellen des Abonnements beim Zahlungsanbieter ist fehlgeschlagen."},
    {"payment_customer_has_no_payment_method", "Der Kunde hat keine Zahlungsmethode beim Zahlungsanbieter hinterlegt."},
    {"vies_check_tax_id_failed", "Die Überprüfung der VAT ID ist fehlgeschlagen."},
    {"private_space_not_found", "Der private Space konnte nicht gefunden werden."},
    {"quota_not_enough_free_seats", "Die Organisation verfügt nicht über genügend freie Plätze."},
    {"recording_not_found", "Die angeforderte Aufnahme konnte nicht gefunden werden."},
    {"space_not_found", "Der angeforderte Space konnte nicht gefunden werden."},
    {"tool_not_found", "Tool nicht gefunden."},
    {"user_insufficient_permission", "Du hast keine ausreichenden Berechtigungen, um diese Aktion auszuführen."},
    {"user_email_already_exists", "Die E-Mail-Adresse wird bereits verwendet."},
    {"quarn_create_file_failed", "Der Quarn-Dienst konnte die Datei nicht hochladen."},
    {"quarn_resource_not_found", "Die angeforderte Ressource wurde in Quarn nicht gefunden."},
};

// The same wording as the unknown_error rows of the two tables, kept apart because the tests also
// need it as the fallback for codes without a row. A change of the unknown text has to be made in
// both places, or UnknownCodesGiveTheUnknownText and the table test can no longer both pass.
const char *const kUnknownEn = "An unknown server error has occurred.";
const char *const kUnknownDe = "Ein unbekannter Serverfehler ist aufgetreten.";

// Builds a minimal HTTP error for the API exceptions to wrap: kind BadResponse, a default middle
// argument and a response with nothing set but its status. Callers pass the same status to the
// exception itself, so badResponse(403) goes together with a trailing 403.
http::HttpError badResponse(int status)
{
    http::Response response;
    response.statusCode = status;
    return http::HttpError(http::ErrorKind::BadResponse, {}, response);
}

}  // namespace

// A new backend code needs a row in kEnglish and a German text of its own, while a row in kGerman
// is needed only to fix the exact wording. EXPECT checks carry on after a failure, so one run
// lists every code that is off.
TEST(ServerMessages, EveryCodeHasItsEnglishTextAndAGermanOne)
{
    // Guards the direction the loop can't see. A code known to the library but absent from the
    // table would not be looked up below; the count makes such an addition fail here until the
    // table gets its row.
    EXPECT_EQ(serverErrorMessageCount(), std::size(kEnglish));
    std::set<std::string> germanTexts;
    for (const auto &[code, english] : kEnglish) {
        // toStdString gives UTF-8, and comparing a std::string with a char pointer compares
        // contents, not addresses. The streamed code names the failing row, which the texts alone
        // might not.
        EXPECT_EQ(localizeServerError(MessageContext::English(), code).toStdString(), english) << code;
        const std::string german = localizeServerError(MessageContext::German(), code).toStdString();
        // Catches a code that has only an English text and would show it to German users.
        EXPECT_NE(german, english) << code;
        // unknown_error is the one code whose proper German text is the fallback text, so the
        // check would fail for it. For the other codes this text would mean that no German wording
        // was found. The std::string wrapper is needed because == on two char pointers would
        // compare addresses.
        if (std::string(code) != "unknown_error") {
            EXPECT_NE(german, kUnknownDe) << code << " falls back to the unknown text";
        }
        germanTexts.insert(german);
    }
    // A set keeps one copy of equal texts, so if two codes shared a German text, it would end one
    // short of the table. A code listed twice in kEnglish would show up the same way, as its
    // second pass inserts the same string again.
    EXPECT_EQ(germanTexts.size(), std::size(kEnglish)) << "two codes share a German text";
    // Rows outside kGerman were only checked above for being different from the English text, from
    // the fallback and from each other. This loop pins the wording letter by letter, umlauts
    // included, so the compiler must keep these literals as UTF-8.
    for (const auto &[code, german] : kGerman)
        EXPECT_EQ(localizeServerError(MessageContext::German(), code).toStdString(), german) << code;
}

TEST(ServerMessages, UnknownCodesGiveTheUnknownText)
{
    // Three entries are near misses of not_found, which does have a row. They show that the lookup
    // takes the code as it stands, without folding case or trimming blanks: NOT_FOUND and a code
    // with a leading blank both end at the unknown text.
    for (const char *code : {"", "no_such_code", "NOT_FOUND", "Not_found", " not_found"}) {
        EXPECT_EQ(localizeServerError(MessageContext::English(), code).toStdString(), kUnknownEn) << code;
        EXPECT_EQ(localizeServerError(MessageContext::German(), code).toStdString(), kUnknownDe) << code;
    }
}

TEST(UiResponse, FromApiExceptionChoosesTheLanguageWhenShown)
{
    // No message key is passed, only a fallback text and the status. The text that appears is
    // still the one listed for user_insufficient_permission, so the exception type itself stands
    // for that key, and the fallback text isn't what the user gets.
    const InsufficientPermissionException denied(badResponse(403), "An unknown error occurred", 403);
    const UiResponseModel model = uiResponseFromApiException(denied);
    EXPECT_EQ(model.type(), UiResponseType::error);
    // One model answers in both languages. It resolves the text from the context on each call, so
    // a change of language needs no new model.
    EXPECT_EQ(model.localizedMessage(MessageContext::English()).toStdString(),
              "You do not have sufficient permissions to perform this action.");
    EXPECT_EQ(model.localizedMessage(MessageContext::German()).toStdString(),
              "Du hast keine ausreichenden Berechtigungen, um diese Aktion auszuführen.");
    EXPECT_FALSE(model.action());
    EXPECT_FALSE(model.persist().has_value());
    EXPECT_FALSE(model.backendMessage().has_value());
    // rfind with position 0 looks at the start of the string only, so the result is 0 on a match
    // and npos otherwise. The comparison stops after the localizedMessage label, leaving open how
    // the part behind it is printed. Unset optional parts are written as null.
    EXPECT_EQ(model.toString().rfind("UiResponseModel(type: UiResponseType.error, backendMessage: null, action: null, "
                                     "persist: null, localizedMessage: ", 0),
              0u)
        << model.toString();

    // A key the app doesn't know ends at the same text as in localizeServerError: brand_new_code
    // has no row, so the German unknown text appears. The exception's own fallback, whatever, is
    // not shown.
    const ApiException unknownKey(badResponse(500), "brand_new_code", "whatever", 500);
    EXPECT_EQ(uiResponseFromApiException(unknownKey).localizedMessage(MessageContext::German()).toStdString(), kUnknownDe);
}

TEST(UiResponse, NotFoundAlwaysGivesTheResourceText)
{
    // Takes just the error and the status; key and fallback are fixed by the class, as the
    // toString check shows. The user gets the text listed for not_found, while the class's
    // fallback appears here only in the printed form.
    const NotFoundApiException notFound(badResponse(404), 404);
    EXPECT_EQ(uiResponseFromApiException(notFound).localizedMessage(MessageContext::English()).toStdString(),
              "The requested resource could not be found.");
    EXPECT_EQ(notFound.toString(),
              "NotFoundApiException(messageKey: not_found, messageFallback: Api resource not found, statusCode: 404)");
}

TEST(UiResponse, EqualityIgnoresTheBackendMessageOnly)
{
    const LocalizedMessage text = [](const MessageContext &) { return QStringLiteral("x"); };
    const UiResponseModel a(UiResponseType::success, text, QStringLiteral("server said"));
    // Copying carries the message function along, so the copy is equal. A model built anew from
    // the same text isn't, even though both functions would return x: code that wants two equal
    // models must copy one, not rebuild it.
    UiResponseModel b = a;
    EXPECT_EQ(a, b);
    const UiResponseModel sameTextOtherFunction(UiResponseType::success, text);
    EXPECT_FALSE(a == sameTextOtherFunction);  // message functions compare by identity
    EXPECT_EQ(toString(UiResponseType::cancel), "UiResponseType.cancel");
    EXPECT_NE(a.toString().find("backendMessage: server said"), std::string::npos);
}

TEST(ConnectionErrorStateTest, MessageInBothLanguages)
{
    const ConnectionErrorState state("at GET /spaces");
    // message resolves the text directly, while localizedMessage hands back a function that still
    // has to be called with a context, hence the second pair of parentheses below. Both
    // comparisons are on the whole text, so the constructor argument must not leak into what the
    // user reads.
    EXPECT_EQ(state.message(MessageContext::English()).toStdString(),
              "Could not connect to the server. Please check your internet connection or try again later.");
    EXPECT_EQ(state.localizedMessage()(MessageContext::German()).toStdString(),
              "Konnte keine Verbindung zum Server herstellen. Bitte überprüfe deine Internetverbindung oder versuche es "
              "später erneut.");
}
