// Feeds arbitrary bytes as JSON to the reading of every top-level response type. Reading may
// only fail with the documented failures (JsonReadError, FormatException); a value that was read
// must write back and read again to an equal value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <vector>

#include <dorvo/api.h>

namespace {

using namespace dorvo::api;
using Json = nlohmann::ordered_json;

template <class T>
bool equalValues(const T& a, const T& b) {
  return a == b;
}

template <class T>
void readAs(const Json& json) {
  const auto& registry = apiJsonSerializers();
  try {
    const T value = registry.deserialize<T>(json);
    const Json written = registry.serialize(value);
    const T again = registry.deserialize<T>(written);
    if (!equalValues(value, again)) std::abort();
    if constexpr (requires { value.hashCode(); }) {
      if (value.hashCode() != again.hashCode()) std::abort();
      (void)value.toString();
    }
  } catch (const JsonReadError&) {
  } catch (const FormatException&) {
  }
}

// The bodies that the client reads from the backend and the chat stream.
using Responses = std::tuple<
    ChatSettingsDto, ChatThreadDto, PagedChatThreadDto, std::vector<ChatMessageDto>, ChatStreamEventContentDto,
    ChatStreamEventSourcesDto, ChatStreamEventToolCallStartedDto, ChatStreamEventToolCallFinishedDto,
    ChatStreamEventWebSearchStartedDto, ChatStreamEventWebSearchFinishedDto, CreateChatStream200ResponseInner,
    ChatStreamEventDto, FocusRoomDto, std::vector<FocusRoomDto>, OptimizeFocusRoomInstructionsResponseDto,
    HttpToolResponseDto, std::vector<HttpToolResponseDto>, PagedResourceDto, GetResourceDetails200Response,
    SearchResourcesResultDto, std::vector<SupportedFileTypeDto>, FileDownloadLinkDto, RecordingDto,
    AudioResourceTranscriptDto, OnlineMeetingRecordingJobDto, ResourceDto, ResourceDetailsDto, SpaceDto,
    std::vector<SpaceDto>, GroupDto, std::vector<GroupDto>, UserDto, std::vector<UserDto>, UserDetailsDto,
    CompanyDetailsDto, BackendVersionDto, SubscriptionNextPeriodResponse, SubscriptionPricingInformationDto,
    SubscriptionChangePreviewDto, BillingInformationDto, PaymentMethodDto, SetupPaymentMethodDto,
    EuTaxIdValidationResponseDto, std::vector<std::string>>;

template <std::size_t... I>
void readAll(const Json& json, std::index_sequence<I...>) {
  (readAs<std::tuple_element_t<I, Responses>>(json), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Json json = Json::parse(data, data + size, nullptr, false);
  if (json.is_discarded()) return 0;
  readAll(json, std::make_index_sequence<std::tuple_size_v<Responses>>{});
  return 0;
}
