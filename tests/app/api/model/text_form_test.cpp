/*
 * Pins the multi-line text that toString gives for model values. Nested values are written inside
 * their parent's block with deeper indentation, tracked by a shared depth counter that must be
 * back at zero once the outermost call ends. Absent optionals leave no line, and secret fields are
 * replaced by a mask. Some tests compare the whole text, others search for telling fragments.
 */
#include <gtest/gtest.h>

#include <dorvo/api.h>

#include "test_values.h"

namespace dorvo::api {
namespace {

// Fields sit two spaces deeper than the line that opens their block, and the closing brace returns
// to that line's indentation: address opens at two, its fields are at four, and its brace is at
// two again.
TEST(TextForm, NestedBlockIndentsByTwoMore) {
  const auto billing = BillingInformationDto::create([](BillingInformationDtoBuilder& b) {
    b.setName("A").setCompanyName("B").setInvoiceEmail("C").setTaxId("H");
    b.address().setAddress("D").setPostalCode("E").setCity("F").setCountry("G");
  });
  EXPECT_EQ(billing.toString(),
            "BillingInformationDto {\n  name=A,\n  companyName=B,\n  invoiceEmail=C,\n  address=AddressDto {\n"
            "    address=D,\n    postalCode=E,\n    city=F,\n    country=G,\n  },\n  taxId=H,\n}");
  // A counter left above zero would indent the next text that is written.
  EXPECT_EQ(detail::textFormDepth(), 0);
}

TEST(TextForm, AbsentOptionalsWriteNothing) {
  EXPECT_EQ(UpdateResourceDto::create([](auto&) {}).toString(), "UpdateResourceDto {\n}");
  const auto request = ChatStreamRequestDto::create([](ChatStreamRequestDtoBuilder& b) {
    b.setUserMessage("Hi");
    b.chatSettings().setChatMode(ChatMode::AI_ONLY).setIsWebSearchEnabled(false);
  });
  // The two id lists were never set, yet they print as empty brackets: a collection is not an
  // optional, so it keeps its line.
  EXPECT_EQ(request.toString(),
            "ChatStreamRequestDto {\n  userMessage=Hi,\n  chatSettings=ChatRequestSettingsDto {\n"
            "    chatMode=AI_ONLY,\n    selectedResourceIds=[],\n    selectedHttpToolIds=[],\n"
            "    isWebSearchEnabled=false,\n  },\n}");
}

// Each entry pairs a fragment that must appear with a piece of the secret that must not. For
// header maps the keys stay readable and only the values become three asterisks, which still shows
// which headers are configured.
TEST(TextForm, SecretsAreMaskedKeysStayVisible) {
  const struct {
    const char* name;
    std::string text;
    const char* shown;
    const char* hidden;
  } cases[] = {
      {"admin password",
       RegisterCompanyDto::create([](RegisterCompanyDtoBuilder& b) {
         b.setCompanyName("Acme").setAdminFirstName("A").setAdminLastName("B").setAdminEmail("a@b.c");
         b.setAdminPassword("hunter2");
       }).toString(),
       "  adminPassword=***,\n", "hunter2"},
      {"customer secret",
       SetupPaymentMethodDto::create([](auto& b) {
         b.setSetupPaymentMethodId("seti_1").setCustomerSecret("seti_1_secret_abc");
       }).toString(),
       "  customerSecret=***,\n", "secret_abc"},
      {"tool headers", test_values::fullTool("t", {{"Authorization", "Bearer tok"}, {"X-Api", "k9"}}).toString(),
       "headers={Authorization: ***, X-Api: ***},\n", "Bearer tok"},
      {"tool creation headers",
       CreateHttpToolDto::create([](CreateHttpToolDtoBuilder& b) {
         b.setName("n").setDescription("d").setUrl("u").setAuthenticationType(HttpToolAuthenticationType::OAUTH);
         b.headers().set("Authorization", "Bearer tok2");
         b.accessPermissions();
       }).toString(),
       "headers={Authorization: ***},\n", "tok2"},
      {"tool configuration headers",
       UpdateHttpToolConfigurationDto::create([](UpdateHttpToolConfigurationDtoBuilder& b) {
         b.setUrl("u").setAuthenticationType(HttpToolAuthenticationType::NO_AUTH);
         b.headers().set("X-Token", "tok3");
       }).toString(),
       "headers={X-Token: ***},\n", "tok3"},
  };
  for (const auto& c : cases) {
    // The masked fragment has to be present as well, because leaving the field out altogether
    // would also pass the check for the hidden text.
    EXPECT_NE(c.text.find(c.shown), std::string::npos) << c.name << ":\n" << c.text;
    EXPECT_EQ(c.text.find(c.hidden), std::string::npos) << c.name << ":\n" << c.text;
  }
}

TEST(TextForm, OneOfAndCollectionsUseTheirMembersTextForms) {
  const auto tool = test_values::fullTool("t");
  const std::string text = ChatSettingsDto::create([&](ChatSettingsDtoBuilder& b) {
                             b.setChatMode(ChatMode::SELECTION).setIsWebSearchEnabled(true);
                             b.selectedResourceIds() = {"r1", "r2"};
                             b.selectedHttpTools().insert(tool);
                           }).toString();
  EXPECT_NE(text.find("  selectedResourceIds=[r1, r2],\n"), std::string::npos) << text;
  // The set's brace opens on the field's own line and adds no indentation. The response's fields
  // are thus at four spaces, the full tool's at six and the owner's at eight.
  EXPECT_NE(text.find("  selectedHttpTools={HttpToolResponseDto {\n    oneOf=HttpToolFullDto {\n      id=t,\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("        id=user-1,\n"), std::string::npos) << "three levels deep:\n" << text;
  // The text form puts a space between date and time, where the wire form has a T.
  EXPECT_NE(text.find("      updatedAt=2024-05-01 08:00:00.000Z,\n"), std::string::npos) << text;
  // The closing run unwinds in order: the full tool at four spaces, then the response at two with
  // the set's own brace directly behind it.
  EXPECT_NE(text.find("\n    },\n  }},\n  isWebSearchEnabled=true,\n}"), std::string::npos) << text;
  EXPECT_EQ(detail::textFormDepth(), 0);
}

}  // namespace
}  // namespace dorvo::api
