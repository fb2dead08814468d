/*
 * Turns a backend error code into a sentence for the user, in English or German. A constant array
 * holds the texts, and the first call to either public function copies it into a hash map that
 * later calls share. A code the map does not hold gets a general fallback text, so an unfamiliar
 * code is not an error for the caller. No set-up call is needed beforehand.
 */
#include "dorvo/api/client/response_model.h"

#include <string_view>
#include <unordered_map>

namespace dorvo::api {

namespace {

// The two texts of one row, filled by position: English first, then German. Swapping them still
// compiles and shows the wrong language. The pointers refer to string literals, which live as long
// as the program, so copying a Message into the map copies two pointers and no text. Both must be
// set and encoded as UTF-8, because localizeServerError decodes whichever one it picks with
// QString::fromUtf8.
struct Message {
    const char *english;
    const char *german;
};

// The backend's error codes and their texts, in the backend's order.
constexpr std::pair<std::string_view, Message> kMessages[] = {
    {"not_found", {"The requested resource could not be found.", "Die angeforderte Ressource konnte nicht gefunden werden."}},
    {"unknown_error", {"An unknown server error has occurred.", "Ein unbekannter Serverfehler ist aufgetreten."}},
    {"chat_thread_id_not_null", {"Chat thread ID cannot be empty.", "Die Chat-ID darf nicht leer sein."}},
    {"chat_thread_not_found", {"The requested chat could not be found.", "Der angeforderte Chat konnte nicht gefunden werden."}},
    {"company_name_already_exists", {"A company with this name already exists.", "Eine Organisation mit diesem Namen existiert bereits."}},
    {"company_not_active", {"The company is not active.", "Die Organisation ist nicht aktiv."}},
    {"company_not_found", {"The specified company could not be found.", "Die angegebene Organisation konnte nicht gefunden werden."}},
    {"company_principal_not_found", {"Company principal not found", "Organisationsmitglied nicht gefunden."}},
    {"empty_group_members", {"The group must contain at least one member.", "Die Gruppe muss mindestens ein Mitglied enthalten."}},
    {"focus_room_invalid_number_of_files", {"A maximum of 3 files can be added to the focus room.", "Es können maximal 3 Dateien zum Fokusraum hinzugefügt werden."}},
    {"focus_room_multiple_owners_found", {"Multiple owners found. A focus room must have exactly one owner.", "Mehrere Besitzer gefunden. Ein Fokusraum muss genau einen Besitzer haben."}},
    {"focus_room_not_found", {"Focus room not found.", "Fokusraum nicht gefunden."}},
    {"focus_room_owner_not_found", {"Focus room owner not found.", "Besitzer des Fokusraums nicht gefunden."}},
    {"group_not_found", {"The specified group could not be found.", "Die angegebene Gruppe konnte nicht gefunden werden."}},
    {"invalid_file_resource_indexing_status", {"File resource indexing status is invalid.", "Der Indexierungsstatus der Datei ist ungültig."}},
    {"invalid_group_member_company", {"A user from a different company cannot be added to this group.", "Ein Benutzer aus einer anderen Organisation kann dieser Gruppe nicht hinzugefügt werden."}},
    {"invalid_group_id_in_permissions", {"An invalid group was specified in the permissions.", "In den Berechtigungen wurde eine ungültige Gruppe angegeben."}},
    {"invalid_number_of_company_permissions", {"Invalid company access permissions.", "Ungültige Zugriffsberechtigungen der Organisation."}},
    {"invalid_resource_type", {"Invalid resource type.", "Ungültiger Ressourcentyp."}},
    {"invalid_user_id_in_permissions", {"An invalid user was specified in the permissions.", "In den Berechtigungen wurde ein ungültiger Benutzer angegeben."}},
    {"malformed_url_string", {"The specified URL string is malformed.", "Die angegebene URL ist fehlerhaft."}},
    {"mapping_context_invalid_parameter_type", {"Mapping context has a parameter with an invalid type.", "Der Mapping-Kontext enthält einen Parameter mit ungültigem Typ."}},
    {"mapping_context_missing_parameter", {"Mapping context is missing a required parameter.", "Im Mapping-Kontext fehlt ein erforderlicher Parameter."}},
    {"multiple_permissions_for_same_group", {"The same group cannot have multiple permissions.", "Dieselbe Gruppe kann nicht mehrere Berechtigungen haben."}},
    {"multiple_permissions_for_same_user", {"The same user cannot have multiple permissions.", "Derselbe Benutzer kann nicht mehrere Berechtigungen haben."}},
    {"oauth_create_user_failed", {"Failed to create the user via authentication service.", "Das Erstellen des Benutzers über den Authentifizierungsdienst ist fehlgeschlagen."}},
    {"oauth_deactivate_user_failed", {"Failed to deactivate the user via authentication service.", "Das Deaktivieren des Benutzers über den Authentifizierungsdienst ist fehlgeschlagen."}},
    {"oauth_delete_user_failed", {"Failed to delete the user via authentication service.", "Das Löschen des Benutzers über den Authentifizierungsdienst ist fehlgeschlagen."}},
    {"oauth_reactivate_user_failed", {"Failed to reactivate the user via authentication service.", "Das Reaktivieren des Benutzers über den Authentifizierungsdienst ist fehlgeschlagen."}},
    {"oauth_update_user_failed", {"Failed to update the user via authentication service.", "Das Aktualisieren des Benutzers über den Authentifizierungsdienst ist fehlgeschlagen."}},
    {"operation_failed", {"The operation could not be completed.", "Die Operation konnte nicht abgeschlossen werden."}},
    {"owner_cannot_have_other_permission", {"The space owner cannot be granted any other access permission.", "Dem Space Besitzer können keine weiteren Zugriffsberechtigungen erteilt werden."}},
    {"payment_cancel_subscription_failed", {"Failed to cancel subscription at payment provider.", "Das Kündigen des Abonnements beim Zahlungsanbieter ist fehlgeschlagen."}},
    {"payment_create_customer_failed", {"Failed to create customer at payment provider.", "Das Anlegen des Kunden beim Zahlungsanbieter ist fehlgeschlagen."}},
    {"payment_create_invoice_preview_failed", {"Failed to create invoice preview at payment provider.", "Das Erstellen der Rechnungsvorschau beim Zahlungsanbieter ist fehlgeschlagen."}},
    {"payment_create_setup_intent_failed", {"Failed to create setup intent at payment provider.", "Das Einrichten der Zahlungsmethode beim Zahlungsanbieter ist fehlgeschlagen."}},
    {"payment_create_subscription_failed", {"Failed to create subscription at payment provider.", "Das Erstellen des Abonnements beim Zahlungsanbieter ist fehlgeschlagen."}},
    {"payment_create_transaction_failed", {"Failed to create tax id at payment provider.", "Das Anlegen der Steuernummer beim Zahlungsanbieter ist fehlgeschlagen."}},
    {"payment_customer_has_active_subscription", {"Customer already has an active subscription at the payment provider.", "Der Kunde hat bereits ein aktives Abonnement beim Zahlungsanbieter."}},
    {"payment_customer_has_no_payment_method", {"Customer does not have a payment method at the payment provider.", "Der Kunde hat keine Zahlungsmethode beim Zahlungsanbieter hinterlegt."}},
    {"payment_delete_customer_failed", {"Failed to delete customer at payment provider.", "Das Löschen des Kunden beim Zahlungsanbieter ist fehlgeschlagen."}},
    {"payment_delete_tax_id_failed", {"Failed to delete tax id at payment provider.", "Das Löschen der Steuernummer beim Zahlungsanbieter ist fehlgeschlagen."}},
    {"payment_deserialize_webhook_failed", {"Failed to deserialize payment provider webhook event.", "Das Ereignis des Zahlungsanbieters konnte nicht gelesen werden."}},
    {"payment_get_customer_failed", {"Failed to retrieve customer from payment provider.", "Der Kunde konnte nicht vom Zahlungsanbieter abgerufen werden."}},
    {"payment_get_customer_payment_method_failed", {"Failed to retrieve customer's payment method from payment provider.", "Die Zahlungsmethode des Kunden konnte nicht vom Zahlungsanbieter abgerufen werden."}},
    {"payment_get_price_failed", {"Failed to get price information from the payment provider.", "Die Preisinformationen konnten nicht vom Zahlungsanbieter abgerufen werden."}},
    {"payment_get_product_failed", {"Failed to get product information from the payment provider.", "Die Produktinformationen konnten nicht vom Zahlungsanbieter abgerufen werden."}},
    {"payment_get_subscription_failed", {"Failed to retrieve subscription at payment provider.", "Das Abonnement konnte nicht vom Zahlungsanbieter abgerufen werden."}},
    {"payment_get_subscription_schedule_failed", {"Failed to retrieve subscription schedule at payment provider.", "Der Abonnementplan konnte nicht vom Zahlungsanbieter abgerufen werden."}},
    {"payment_multiple_subscriptions_found", {"Multiple subscriptions found at payment provider.", "Beim Zahlungsanbieter wurden mehrere Abonnements gefunden."}},
    {"payment_multiple_taxids_found", {"Multiple taxids found at payment provider.", "Beim Zahlungsanbieter wurden mehrere Steuernummern gefunden."}},
    {"payment_no_subscription_found", {"No subscription found at payment provider.", "Beim Zahlungsanbieter wurde kein Abonnement gefunden."}},
    {"payment_release_subscription_schedule_failed", {"Releasing subscription schedule at payment provider failed.", "Das Aufheben des Abonnementplans beim Zahlungsanbieter ist fehlgeschlagen."}},
    {"payment_subscription_already_canceled", {"Subscription is already canceled at payment provider.", "Das Abonnement ist beim Zahlungsanbieter bereits gekündigt."}},
    {"payment_update_billing_information_failed", {"Failed to update billing information at payment provider.", "Das Aktualisieren der Rechnungsinformationen beim Zahlungsanbieter ist fehlgeschlagen."}},
    {"payment_update_subscription_failed", {"Failed to update subscription at payment provider.", "Das Aktualisieren des Abonnements beim Zahlungsanbieter ist fehlgeschlagen."}},
    {"payment_update_tax_status_failed", {"Failed to update tax status at payment provider.", "Das Aktualisieren des Steuerstatus beim Zahlungsanbieter ist fehlgeschlagen."}},
    {"vies_check_tax_id_failed", {"Failed to validate VAT ID.", "Die Überprüfung der VAT ID ist fehlgeschlagen."}},
    {"private_space_creation_not_allowed", {"You are not allowed to create a private space.", "Du darfst keinen privaten Space erstellen."}},
    {"private_space_deletion_not_allowed", {"You are not allowed to delete this private space.", "Du darfst diesen privaten Space nicht löschen."}},
    {"private_space_not_found", {"The private space could not be found.", "Der private Space konnte nicht gefunden werden."}},
    {"private_space_update_not_allowed", {"You are not allowed to update this private space.", "Du darfst diesen privaten Space nicht bearbeiten."}},
    {"quota_not_enough_free_seats", {"The company does not have enough free seats.", "Die Organisation verfügt nicht über genügend freie Plätze."}},
    {"recording_not_found", {"The requested recording could not be found.", "Die angeforderte Aufnahme konnte nicht gefunden werden."}},
    {"space_multiple_owners_found", {"Multiple owners found. A space must have exactly one owner.", "Mehrere Besitzer gefunden. Ein Space muss genau einen Besitzer haben."}},
    {"space_not_found", {"The requested space could not be found.", "Der angeforderte Space konnte nicht gefunden werden."}},
    {"space_owner_not_found", {"The owner of the space could not be found.", "Der Besitzer des Space konnte nicht gefunden werden."}},
    {"tool_authentication_type_currently_unsupported", {"Specified tool authentication type currently unsupported.", "Die angegebene Authentifizierungsart des Tools wird derzeit nicht unterstützt."}},
    {"tool_not_found", {"Tool not found", "Tool nicht gefunden."}},
    {"tool_owner_not_found", {"Tool owner not found.", "Besitzer des Tools nicht gefunden."}},
    {"tool_multiple_owners_found", {"Multiple owners found. A tool must have exactly one owner.", "Mehrere Besitzer gefunden. Ein Tool muss genau einen Besitzer haben."}},
    {"user_cannot_delete_self", {"User cannot delete themselves.", "Du kannst dich nicht selbst löschen."}},
    {"user_email_already_exists", {"The email address is already in use.", "Die E-Mail-Adresse wird bereits verwendet."}},
    {"user_insufficient_permission", {"You do not have sufficient permissions to perform this action.", "Du hast keine ausreichenden Berechtigungen, um diese Aktion auszuführen."}},
    {"user_not_found", {"The specified user could not be found.", "Der angegebene Benutzer konnte nicht gefunden werden."}},
    {"quarn_create_chat_stream_failed", {"The Quarn service failed to initialize the chat stream.", "Der Quarn-Dienst konnte den Chat-Stream nicht starten."}},
    {"quarn_create_file_failed", {"The Quarn service failed to upload the file.", "Der Quarn-Dienst konnte die Datei nicht hochladen."}},
    {"quarn_create_folder_failed", {"The Quarn service failed to create the folder.", "Der Quarn-Dienst konnte den Ordner nicht erstellen."}},
    {"quarn_create_instance_failed", {"The Quarn service failed to create the requested instance.", "Der Quarn-Dienst konnte die angeforderte Instanz nicht erstellen."}},
    {"quarn_create_instance_api_key_failed", {"The Quarn service failed to generate an API key.", "Der Quarn-Dienst konnte keinen API-Schlüssel erzeugen."}},
    {"quarn_create_space_failed", {"The Quarn service failed to create the space.", "Der Quarn-Dienst konnte den Space nicht erstellen."}},
    {"quarn_delete_instance_failed", {"The Quarn service failed to delete the instance.", "Der Quarn-Dienst konnte die Instanz nicht löschen."}},
    {"quarn_delete_instance_api_key_failed", {"The Quarn service failed to delete the API key.", "Der Quarn-Dienst konnte den API-Schlüssel nicht löschen."}},
    {"quarn_delete_resource_failed", {"The Quarn service failed to delete the resource.", "Der Quarn-Dienst konnte die Ressource nicht löschen."}},
    {"quarn_delete_space_failed", {"The Quarn service failed to delete the space.", "Der Quarn-Dienst konnte den Space nicht löschen."}},
    {"quarn_extract_information_failed", {"The Quarn service failed to extract information from the data.", "Der Quarn-Dienst konnte keine Informationen aus den Daten extrahieren."}},
    {"quarn_get_file_download_link_failed", {"The Quarn service could not retrieve the file download link.", "Der Quarn-Dienst konnte den Download-Link der Datei nicht abrufen."}},
    {"quarn_get_instance_api_keys_failed", {"The Quarn service failed to fetch the API keys.", "Der Quarn-Dienst konnte die API-Schlüssel nicht abrufen."}},
    {"quarn_get_resource_details_failed", {"The Quarn service failed to fetch resource details.", "Der Quarn-Dienst konnte die Details der Ressource nicht abrufen."}},
    {"quarn_get_resources_failed", {"The Quarn service failed to fetch the resources.", "Der Quarn-Dienst konnte die Ressourcen nicht abrufen."}},
    {"quarn_instance_not_found", {"The requested Quarn instance was not found.", "Die angeforderte Instanz wurde in Quarn nicht gefunden."}},
    {"quarn_instance_api_key_not_found", {"The Quarn API key was not found.", "Der API-Schlüssel wurde in Quarn nicht gefunden."}},
    {"quarn_no_ancestor_space_found", {"No parent space was found for this resource in Quarn.", "Für diese Ressource wurde in Quarn kein übergeordneter Space gefunden."}},
    {"quarn_retry_indexing_file_resource_failed", {"The Quarn service failed to re-index the file.", "Der Quarn-Dienst konnte die Datei nicht erneut indexieren."}},
    {"quarn_resource_not_found", {"The requested resource was not found in Quarn.", "Die angeforderte Ressource wurde in Quarn nicht gefunden."}},
    {"quarn_search_resources_failed", {"The search operation failed within the Quarn service.", "Die Suche ist im Quarn-Dienst fehlgeschlagen."}},
    {"quarn_space_not_found", {"The requested space was not found in Quarn.", "Der angeforderte Space wurde in Quarn nicht gefunden."}},
    {"quarn_update_resource_failed", {"The Quarn service failed to update the resource.", "Der Quarn-Dienst konnte die Ressource nicht aktualisieren."}},
    {"quarn_update_space_failed", {"The Quarn service failed to update the space.", "Der Quarn-Dienst konnte den Space nicht aktualisieren."}},
};

// Kept outside kMessages so that it can be used without a lookup, and so it does not add to
// serverErrorMessageCount. Its texts equal those of the "unknown_error" row; a change of wording
// has to be made in both places if the two are to stay alike. As it consists of pointers to
// literals, it is ready before any dynamic initialisation runs.
const Message kUnknown = {"An unknown server error has occurred.", "Ein unbekannter Serverfehler ist aufgetreten."};

// Built once on first use and read only afterwards.
const std::unordered_map<std::string_view, Message> &serverErrorMessages()
{
    // C++ initialises a function-local static once even if several threads arrive together; the
    // others wait until it is done. The keys are views of the literals in kMessages, so they stay
    // valid without a string being copied. A code should stand in one row only: for a repeated
    // code the map keeps a single entry, the standard leaves open which one, and the other text
    // would vanish without an error. A new code needs just a new row, and its place in the array
    // has no effect on the lookup.
    static const std::unordered_map<std::string_view, Message> table(std::begin(kMessages), std::end(kMessages));
    return table;
}

}  // namespace

// Finds the code by exact, case-sensitive match, then picks the language. For example,
// "space_not_found" with context.english false gives "Der angeforderte Space konnte nicht gefunden
// werden.", while "Space_Not_Found" matches no row and gives the German fallback. A caller cannot
// tell from the result whether the code was known, because the fallback reads the same as the text
// for "unknown_error".
QString localizeServerError(const MessageContext &context, const std::string &code)
{
    const auto &table = serverErrorMessages();
    // The std::string is viewed as a string_view for the search, so no key is allocated. The map
    // does not keep the view, so the code need not outlive this call.
    const auto found = table.find(code);
    // An unknown code is an expected case here, which is why find() is used: at() would throw, and
    // operator[] does not exist on a const map. Both arms are const Message lvalues, so the
    // reference binds to the map's entry or to kUnknown without a copy.
    const Message &message = found != table.end() ? found->second : kUnknown;
    // The flag has two outcomes: a context that is not English gets German. A third language would
    // need a new field in Message, a text in each row and in kUnknown, and a wider choice here.
    // The returned QString owns its decoded text and does not depend on the table.
    return QString::fromUtf8(context.english ? message.english : message.german);
}

// Counts distinct codes, not rows: if one code were listed twice, the result would be one less
// than the length of kMessages. The first call may have to build the map just to count it.
std::size_t serverErrorMessageCount()
{
    return serverErrorMessages().size();
}

}  // namespace dorvo::api
