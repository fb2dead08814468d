/*
 * Builds a fixed set of folders, files, focus rooms and tools in memory and answers requests about
 * them. DemoCatalog::install binds a shared catalog to the routes. A handler then looks up plain
 * records, turns them into JSON through the Dto methods, and wraps the result or an error body in
 * a CannedResponse. Resources and tool ids are only read by the methods here, so they need no
 * lock. Focus rooms do change, through favourites and last use, so they are read and written under
 * m_mutex. Page cutting, error bodies and time formatting are also used by the chat store.
 */
#include "demo_workspace_parts.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <algorithm>
#include <cctype>
#include <ctime>

namespace dorvo::test::demo {

namespace {

// An id listed in m_toolIds also needs a branch in toolDto, because the tool list and the default
// tool dereference its result without a check.
constexpr const char *kToolCrm = "4a7c1e20-0000-4000-8000-000000000301";
constexpr const char *kToolWeather = "4a7c1e20-0000-4000-8000-000000000302";
constexpr const char *kToolTickets = "4a7c1e20-0000-4000-8000-000000000303";

// Pads 100 + n to twelve digits, so resourceId(1) ends in 000000000101. The result depends on n
// alone, which lets the focus rooms below name files by the same small numbers as the resource
// table.
std::string resourceId(int n)
{
    char text[64];
    std::snprintf(text, sizeof text, "d3f0a1b2-0000-4000-8000-%012d", 100 + n);
    return text;
}

// Builds the table through two small helpers. An entry refers to its folder by resourceId of the
// folder's number, so renumbering a folder means changing its children and the focus rooms' file
// lists too.
std::vector<DemoResource> demoResources()
{
    const auto file = [](int n, std::string name, const char *space, std::string parent, std::string type,
                         std::int64_t size, std::string day) {
        DemoResource r;
        r.id = resourceId(n);
        r.name = std::move(name);
        r.spaceId = space;
        // An entry without a parent hangs directly under its space, with the space's id as
        // parentId. listResources can therefore treat spaces and folders alike, and the walk up
        // the ancestors ends there.
        r.parentId = parent.empty() ? space : std::move(parent);
        r.contentType = std::move(type);
        r.size = size;
        r.createdAt = day + "T08:30:00.000Z";
        r.updatedAt = day + "T16:45:00.000Z";
        return r;
    };
    const auto folder = [&](int n, std::string name, const char *space, std::string day) {
        DemoResource r = file(n, std::move(name), space, "", "", 0, std::move(day));
        r.isFolder = true;
        return r;
    };
    std::vector<DemoResource> all = {
        folder(1, "Notes", kPrivateSpaceId, "2026-10-05"),
        file(2, "Meeting notes November.md", kPrivateSpaceId, resourceId(1), "text/markdown", 2841, "2026-11-20"),
        file(3, "Travel expenses 2026.pdf", kPrivateSpaceId, "", "application/pdf", 184320, "2026-09-14"),
        folder(4, "Engineering", kTeamSpaceId, "2026-06-01"),
        file(5, "Release checklist.md", kTeamSpaceId, resourceId(4), "text/markdown", 3650, "2026-11-28"),
        file(6, "Architecture overview.pdf", kTeamSpaceId, resourceId(4), "application/pdf", 1048576, "2026-08-19"),
        file(7, "Product handbook.pdf", kTeamSpaceId, "", "application/pdf", 2359296, "2026-10-30"),
        file(8, "Customer interview.m4a", kTeamSpaceId, "", "audio/mp4", 5767168, "2026-11-12"),
        file(9, "Pricing 2027.xlsx", kTeamSpaceId, "", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
             48213, "2026-12-01"),
        file(10, "Onboarding guide.pdf", kHandbookSpaceId, "", "application/pdf", 734003, "2026-07-07"),
        file(11, "Security policy.pdf", kHandbookSpaceId, "", "application/pdf", 412876, "2026-09-30"),
    };
    // The index counts from zero while the ids count from one, so this is resource 9, the
    // spreadsheet. A row inserted above it would move the status to another file.
    all[8].indexingStatus = "PROCESSING";  // one file still being indexed, as right after an upload
    return all;
}

// The first room is both a favourite and shared with the group, the other two are neither, and the
// last one has not been used yet. Its missing time makes focusRoomDtoLocked leave the field out.
std::vector<DemoFocusRoom> demoFocusRooms()
{
    return {
        {"8e2b4d60-0000-4000-8000-000000000201", "Sales assistant", "Answers about our products and prices",
         "You help the sales team. Answer briefly, quote the product handbook and name prices in euros.",
         {resourceId(7), resourceId(9)}, true, "2026-12-15T10:00:00.000Z", true},
        {"8e2b4d60-0000-4000-8000-000000000202", "Onboarding buddy", "Helps new colleagues find their way",
         "You welcome new colleagues. Explain the onboarding guide and the security policy in simple words.",
         {resourceId(10), resourceId(11)}, false, "2026-12-10T14:30:00.000Z", false},
        {"8e2b4d60-0000-4000-8000-000000000203", "Release notes writer", "Turns the release checklist into notes",
         "You write release notes for customers from the release checklist. Use short bullet points.",
         {resourceId(5)}, false, std::nullopt, false},
    };
}

// The lambda takes unsigned char because std::tolower has undefined behaviour for negative values,
// which a plain char can hold for non-ASCII bytes. The conversion works byte by byte, not on whole
// UTF-8 characters.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// An empty part is found at position 0 and so matches every name. listResources relies on this
// when no filter is given, while searchResources deals with an empty query beforehand.
bool nameContains(const std::string &name, const std::string &part)
{
    return lower(name).find(lower(part)) != std::string::npos;
}

}  // namespace

// The token is the decimal offset of the page's first item.
std::optional<Json> pageOf(const Json &items, const CoreApiRequest &request)
{
    // Without parameters the caller gets the first 20 items. With 45 items and token "20", the
    // page holds items 20 to 39, the next token is "40" and the previous one is "0".
    std::size_t offset = 0;
    std::size_t size = 20;
    try {
        if (const auto token = request.queryValue("pageToken"))
            offset = std::stoul(*token);
        // A size of 0 becomes 1 and 500 becomes 100. Text that does not start with a number, or
        // one too large for the type, makes std::stoul throw; the empty result then tells the
        // caller to answer with status 400.
        if (const auto wanted = request.queryValue("pageSize"))
            size = std::clamp<std::size_t>(std::stoul(*wanted), 1, 100);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    Json result{{"items", Json::array()}, {"hasNextPage", false}, {"hasPreviousPage", offset > 0}};
    // An offset at or past the end is no error: the loop adds nothing and the page comes back
    // empty, with hasPreviousPage set.
    for (std::size_t i = offset; i < items.size() && i < offset + size; ++i)
        result["items"].push_back(items[i]);
    if (offset + size < items.size()) {
        result["hasNextPage"] = true;
        result["nextPageToken"] = std::to_string(offset + size);
    }
    // The offsets are unsigned, so the comparison must come before the subtraction. Offset 50 with
    // size 20 gives "30", while offset 10 gives "0" instead of wrapping round to a huge number.
    if (offset > 0)
        result["previousPageToken"] = std::to_string(offset > size ? offset - size : 0);
    return result;
}

namespace {

// Both the tools and the focus rooms use this. An item that is not shared still carries an empty
// groups array, so the shape of the JSON stays the same.
Json accessPermissions(bool sharedWithGroup)
{
    Json groups = Json::array();
    if (sharedWithGroup)
        groups.push_back(Json{{"groupId", kGroupId}, {"groupName", "Everyone"}, {"memberCount", 1}, {"permission", "VIEW"}});
    return Json{{"groups", groups}, {"users", Json::array()}, {"company", "NONE"}};
}

// A round picture in one colour, for a website that the assistant found.
std::string faviconPng(int number)
{
    static const QColor colours[] = {QColor(0x2f, 0x6f, 0xeb), QColor(0x1a, 0x9e, 0x6a), QColor(0xe0, 0x7a, 0x1f),
                                     QColor(0x8a, 0x3f, 0xc7)};
    // The colours repeat after four numbers, so 4 looks like 0. The cast to an unsigned type
    // before the remainder keeps the index in range even for a negative number.
    const QColor colour = colours[static_cast<std::size_t>(number) % std::size(colours)];
    QImage image(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The centre of a 32 pixel square lies between two pixels, at 15.5. Doubling the
            // coordinates keeps the sum in whole numbers: x = 15 gives -1 and x = 16 gives 1. The
            // corner (0, 0) gives 961 + 961, more than 31 * 31 = 961, and stays transparent.
            const int dx = 2 * x - 31, dy = 2 * y - 31;
            image.setPixelColor(x, y, dx * dx + dy * dy <= 31 * 31 ? colour : QColor(Qt::transparent));
        }
    // QBuffer writes into the byte array it is given, so the array must outlive it. The conversion
    // to std::string goes by length and keeps the zero bytes that a PNG contains.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A small PDF of a few pages, each with the document's name and its page number, so that a
// cited page can be shown.
std::string demoPdf(const std::string &title, int pages)
{
    // Parentheses and backslashes have a meaning inside a PDF string literal and would break the
    // text command below. Bytes from 0x80 up are dropped as well, so a non-ASCII letter disappears
    // from the title.
    std::string safe;
    for (const char c : title)
        if (c != '(' && c != ')' && c != '\\' && static_cast<unsigned char>(c) < 0x80)
            safe += c;
    // Object numbers follow from the position in this vector: 1 is the catalog, 2 the page tree,
    // then each page is followed by its content, and the font comes last. With four pages, the
    // pages are 3, 5, 7 and 9, their contents 4, 6, 8 and 10, and the font is 11. The order of the
    // push_back calls must match these sums.
    std::vector<std::string> objects;
    std::string kids;
    for (int page = 0; page < pages; ++page)
        kids += std::to_string(3 + 2 * page) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    const int font = 3 + 2 * pages;
    for (int page = 1; page <= pages; ++page) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                          std::to_string(4 + 2 * (page - 1)) + " 0 R /Resources << /Font << /F1 " +
                          std::to_string(font) + " 0 R >> >> >>");
        const std::string text = "BT /F1 22 Tf 72 760 Td (" + safe + ") Tj ET\nBT /F1 12 Tf 72 720 Td (Page " +
                                 std::to_string(page) + " of the demo workspace) Tj ET\n";
        // The length counts the bytes of the text alone, including its final line break, so
        // endstream has to follow directly.
        objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "endstream");
    }
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so that it points at the object's
        // first byte. The cross-reference table needs positions from the start of the file, so
        // nothing may be inserted ahead of an object afterwards.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list. Four pages make 11 objects and thus a size of 12, here and in the trailer.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char line[24];
        // PDF readers expect each entry to be exactly 20 bytes long, which the ten-digit offset
        // and the space before the line break provide. With the terminating zero that is 21 bytes,
        // within the buffer.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace

// Splits the time into whole seconds for the calendar fields and a rest for the milliseconds:
// 1767225600123 becomes 2026-01-01T00:00:00.123Z. The fixed width in UTC is the same as in the
// resource table, so such texts sort by time. gmtime_r fills a local struct and shares no buffer
// between threads.
std::string isoTime(Clock::time_point time)
{
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis % 1000));
    return text;
}

// Kept apart from errorResponse because the chat route needs the same body as text inside a
// ChatScript.
Json errorBody(const std::string &messageKey, const std::string &fallback)
{
    return Json{{"messageKey", messageKey}, {"messageFallback", fallback}};
}

CannedResponse errorResponse(int status, const std::string &messageKey, const std::string &fallback)
{
    CannedResponse response = json(errorBody(messageKey, fallback));
    response.status = status;
    return response;
}

// The base URL is copied and later put in front of download and favicon paths, which begin with a
// slash.
DemoCatalog::DemoCatalog(DemoUser user, std::string baseUrl)
    : m_user(std::move(user)), m_baseUrl(std::move(baseUrl)), m_resources(demoResources()),
      m_toolIds{kToolCrm, kToolWeather, kToolTickets}, m_focusRooms(demoFocusRooms())
{
}

// Returns a pointer into m_resources, or null for an unknown id. Callers also pass parent ids
// here, and for a space's id they count on getting null.
const DemoResource *DemoCatalog::resource(const std::string &id) const
{
    for (const auto &r : m_resources)
        if (r.id == id)
            return &r;
    return nullptr;
}

// Folders leave out size, content type and indexing status altogether instead of sending empty
// values.
Json DemoCatalog::resourceDto(const DemoResource &r) const
{
    if (r.isFolder)
        return Json{{"isFolder", true}, {"id", r.id}, {"name", r.name}, {"type", "FOLDER"},
                    {"createdAt", r.createdAt}, {"updatedAt", r.updatedAt}};
    return Json{{"size", r.size}, {"indexingStatus", r.indexingStatus}, {"contentType", r.contentType},
                {"id", r.id}, {"name", r.name}, {"type", "FILE"}, {"createdAt", r.createdAt},
                {"updatedAt", r.updatedAt}};
}

// Builds the record anew on each call and gives an empty result for an unknown id. The part that
// all tools share comes from the lambda; the branches add what depends on the tool's type.
std::optional<Json> DemoCatalog::toolDto(const std::string &id) const
{
    const Json owner = userDto(m_user);
    const auto common = [&](const char *name, const char *description, const char *permission, bool shared) {
        return Json{{"id", id}, {"name", name}, {"description", description}, {"owner", owner},
                    {"myPermission", permission}, {"accessPermissions", accessPermissions(shared)},
                    {"updatedAt", "2026-11-03T11:20:00.000Z"}};
    };
    if (id == kToolCrm) {
        // Shared with the user for use only: its address and headers stay with its owner.
        Json tool = common("CRM lookup", "Finds customers, their contracts and open opportunities", "VIEW", true);
        tool["type"] = "LIMITED";
        return tool;
    }
    if (id == kToolWeather || id == kToolTickets) {
        const bool weather = id == kToolWeather;
        Json tool = weather ? common("Weather service", "Current weather and forecasts for a city", "OWNER", false)
                            : common("Ticket tracker", "Reads and creates support tickets", "OWNER", true);
        tool["url"] = weather ? "https://tools.example.com/weather/mcp" : "https://tickets.example.com/mcp";
        tool["authenticationType"] = weather ? "NO_AUTH" : "OAUTH";
        tool["headers"] = Json::object();
        tool["type"] = "FULL";
        return tool;
    }
    return std::nullopt;
}

std::string DemoCatalog::defaultToolId() const
{
    // The first entry is the CRM tool, which the chat store uses when a request selects no tool.
    return m_toolIds.front();
}

// The caller must hold m_mutex, as focusRoomDto and listFocusRooms do. The lookup of the files
// takes no lock of its own, and a file id that is not in the catalog is skipped.
Json DemoCatalog::focusRoomDtoLocked(const DemoFocusRoom &room) const
{
    Json files = Json::array();
    for (const auto &fileId : room.fileIds)
        if (const DemoResource *file = resource(fileId))
            files.push_back(
                Json{{"id", file->id}, {"name", file->name}, {"contentType", file->contentType}, {"myPermission", "EDIT"}});
    Json dto{{"id", room.id},
             {"title", room.title},
             {"description", room.description},
             {"instructions", room.instructions},
             {"owner", userDto(m_user)},
             {"files", files},
             {"isFavorite", room.isFavorite},
             {"myPermission", "OWNER"},
             {"accessPermissions", accessPermissions(room.sharedWithGroup)}};
    if (room.lastUsedAt)
        dto["lastUsedAt"] = *room.lastUsedAt;
    return dto;
}

// Hands out a copy made under the lock, so the caller can keep it while another request changes
// the room.
std::optional<Json> DemoCatalog::focusRoomDto(const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &room : m_focusRooms)
        if (room.id == id)
            return focusRoomDtoLocked(room);
    return std::nullopt;
}

// An unknown id changes nothing and is not reported. The time is expected in the form that isoTime
// gives.
void DemoCatalog::markFocusRoomUsed(const std::string &id, const std::string &when)
{
    std::lock_guard lock(m_mutex);
    for (auto &room : m_focusRooms)
        if (room.id == id)
            room.lastUsedAt = when;
}

std::string DemoCatalog::faviconUrl(int number) const
{
    return m_baseUrl + "/demo/favicons/" + std::to_string(number) + ".png";
}

// Any id other than the private or team space is named "Handbook", so callers must pass the id of
// a known space.
Json DemoCatalog::spaceLight(const std::string &spaceId) const
{
    const std::string name = spaceId == kPrivateSpaceId ? "Private" : spaceId == kTeamSpaceId ? "Team" : "Handbook";
    return Json{{"id", spaceId}, {"name", name}};
}

CannedResponse DemoCatalog::listResources(const CoreApiRequest &request) const
{
    const std::string parentId = request.queryValue("parentId").value_or("");
    const bool isSpace = parentId == kPrivateSpaceId || parentId == kTeamSpaceId || parentId == kHandbookSpaceId;
    // A missing parentId, an unknown id and the id of a plain file all end in the 404 below, since
    // just spaces and folders can be listed.
    const DemoResource *parent = resource(parentId);
    if (!isSpace && !(parent && parent->isFolder))
        return errorResponse(404, "not_found", "The folder does not exist.");
    const std::string part = request.queryValue("nameContains").value_or("");
    const auto types = request.queryValues("typeIn");
    std::vector<const DemoResource *> found;
    for (const auto &r : m_resources) {
        const std::string type = r.isFolder ? "FOLDER" : "FILE";
        if (r.parentId == parentId && nameContains(r.name, part) &&
            (types.empty() || std::find(types.begin(), types.end(), type) != types.end()))
            found.push_back(&r);
    }
    const std::string sort = request.queryValue("sort").value_or("name");
    // A leading minus asks for descending order: "-updatedAt" gives the key "updatedAt". A key
    // other than "updatedAt" sorts by name.
    const bool descending = !sort.empty() && sort.front() == '-';
    const std::string key = descending ? sort.substr(1) : sort;
    // Descending order swaps the operands instead of negating the result, so equal items compare
    // false both ways, as the sort requires. For the team space, the name order is Customer
    // interview, Engineering, Pricing, Product handbook; "-updatedAt" gives Pricing, Customer
    // interview, Product handbook, Engineering.
    std::stable_sort(found.begin(), found.end(), [&](const DemoResource *a, const DemoResource *b) {
        const std::string left = key == "updatedAt" ? a->updatedAt : lower(a->name);
        const std::string right = key == "updatedAt" ? b->updatedAt : lower(b->name);
        return descending ? right < left : left < right;
    });
    Json items = Json::array();
    for (const DemoResource *r : found)
        items.push_back(resourceDto(*r));
    const auto result = pageOf(items, request);
    if (!result)
        return errorResponse(400, "unknown_error", "The page token or size is not valid.");
    return json(*result);
}

CannedResponse DemoCatalog::resourceDetails(const CoreApiRequest &request) const
{
    const DemoResource *r = resource(request.pathParams.at("resourceId"));
    if (!r)
        return errorResponse(404, "not_found", "The resource does not exist.");
    // From the space down to the resource's own folder.
    Json ancestors = Json::array();
    // Goes upwards and inserts each folder at the front, which turns the path round. The loop
    // stops when parentId names no resource, and the space is then put in front. For the release
    // checklist the result is Team, then Engineering.
    for (const DemoResource *up = resource(r->parentId); up; up = resource(up->parentId))
        ancestors.insert(ancestors.begin(), Json{{"id", up->id}, {"name", up->name}, {"type", "FOLDER"}});
    Json space = spaceLight(r->spaceId);
    space["type"] = "SPACE";
    ancestors.insert(ancestors.begin(), space);
    Json dto = resourceDto(*r);
    Json details = r->isFolder ? Json{{"isFolder", true}}
                               : Json{{"size", r->size}, {"indexingStatus", r->indexingStatus},
                                      {"contentType", r->contentType}};
    details["id"] = r->id;
    details["name"] = r->name;
    details["type"] = dto["type"];
    details["pathAncestors"] = ancestors;
    details["myPermission"] = r->spaceId == kPrivateSpaceId ? "OWNER" : "EDIT";
    details["createdAt"] = r->createdAt;
    details["updatedAt"] = r->updatedAt;
    return json(details);
}

CannedResponse DemoCatalog::searchResources(const CoreApiRequest &request) const
{
    const std::string query = request.queryValue("query").value_or("");
    Json result{{"resources", Json::array()}, {"spaces", Json::array()}};
    // Without this check an empty query would match every name. The search ignores folders'
    // boundaries and pages: "hand" finds both the product handbook and the Handbook space.
    if (query.empty())
        return json(result);
    for (const auto &r : m_resources)
        if (nameContains(r.name, query))
            result["resources"].push_back(resourceDto(r));
    for (const char *space : {kPrivateSpaceId, kTeamSpaceId, kHandbookSpaceId}) {
        const Json light = spaceLight(space);
        if (nameContains(light["name"].get<std::string>(), query))
            result["spaces"].push_back(light);
    }
    return json(result);
}

CannedResponse DemoCatalog::downloadLink(const CoreApiRequest &request) const
{
    // A link is given for any file, even one for which fileContent has no content and answers 404.
    // A folder has no link.
    const DemoResource *r = resource(request.pathParams.at("fileId"));
    if (!r || r->isFolder)
        return errorResponse(404, "not_found", "The file does not exist.");
    return json(Json{{"fileName", r->name}, {"url", m_baseUrl + "/demo/files/" + r->id}});
}

CannedResponse DemoCatalog::fileContent(const CoreApiRequest &request) const
{
    const DemoResource *r = resource(request.pathParams.at("fileId"));
    CannedResponse response;
    if (r && r->contentType == "application/pdf") {
        response.contentType = "application/pdf";
        // Cuts off the four characters of ".pdf", so the title reads "Product handbook". This
        // relies on PDF entries in the table having that ending, as the markdown branch below
        // relies on ".md".
        response.body = demoPdf(r->name.substr(0, r->name.size() - 4), 4);
        return response;
    }
    if (!r || r->contentType != "text/markdown") {
        // Recordings and spreadsheets have no content here.
        response.status = 404;
        response.contentType.clear();
        return response;
    }
    response.contentType = "text/markdown; charset=utf-8";
    response.body = "# " + r->name.substr(0, r->name.size() - 3) +
                    "\n\nThis file belongs to the demo workspace of the local stand-in servers.\n\n"
                    "- [x] Changelog written\n- [x] Version number raised\n- [ ] Release announced\n";
    return response;
}

CannedResponse DemoCatalog::listFocusRooms() const
{
    std::lock_guard lock(m_mutex);
    Json rooms = Json::array();
    for (const auto &room : m_focusRooms)
        rooms.push_back(focusRoomDtoLocked(room));
    return json(rooms);
}

CannedResponse DemoCatalog::setFavorite(const CoreApiRequest &request, bool favorite)
{
    // Setting the same value again succeeds too, so repeated POST or DELETE requests do no harm.
    std::lock_guard lock(m_mutex);
    for (auto &room : m_focusRooms) {
        if (room.id == request.pathParams.at("focusRoomId")) {
            room.isFavorite = favorite;
            return CannedResponse();
        }
    }
    return errorResponse(404, "focus_room_not_found", "Focus room not found.");
}

void DemoCatalog::install(const std::shared_ptr<DemoCatalog> &catalog, CoreApiBackend &api)
{
    // Each handler holds its own copy of the shared pointer and of the callable, which keeps the
    // catalog alive after install returns. The callables that change a room take a non-const
    // catalog, the others a const one.
    const auto route = [&](const char *method, const char *path, auto member, bool open = false) {
        api.setHandler(
            method, path, [catalog, member](const CoreApiRequest &request) { return member(*catalog, request); }, open);
    };
    route("GET", "/resources", [](const DemoCatalog &c, const CoreApiRequest &r) { return c.listResources(r); });
    route("GET", "/resources/{resourceId}", [](const DemoCatalog &c, const CoreApiRequest &r) { return c.resourceDetails(r); });
    route("GET", "/resources/search", [](const DemoCatalog &c, const CoreApiRequest &r) { return c.searchResources(r); });
    route("GET", "/resources/{fileId}/download", [](const DemoCatalog &c, const CoreApiRequest &r) { return c.downloadLink(r); });
    // The file links stand for signed links: whoever has one may fetch it, as with pictures.
    route("GET", "/demo/files/{fileId}", [](const DemoCatalog &c, const CoreApiRequest &r) { return c.fileContent(r); }, true);
    route("GET", "/focus-rooms", [](const DemoCatalog &c, const CoreApiRequest &) { return c.listFocusRooms(); });
    route("GET", "/focus-rooms/{focusRoomId}", [](const DemoCatalog &c, const CoreApiRequest &r) {
        const auto room = c.focusRoomDto(r.pathParams.at("focusRoomId"));
        return room ? json(*room) : errorResponse(404, "focus_room_not_found", "Focus room not found.");
    });
    route("POST", "/users/me/focus-rooms/favorites/{focusRoomId}",
          [](DemoCatalog &c, const CoreApiRequest &r) { return c.setFavorite(r, true); });
    route("DELETE", "/users/me/focus-rooms/favorites/{focusRoomId}",
          [](DemoCatalog &c, const CoreApiRequest &r) { return c.setFavorite(r, false); });
    route("GET", "/http-tools", [](const DemoCatalog &c, const CoreApiRequest &) {
        Json tools = Json::array();
        for (const auto &id : c.m_toolIds)
            tools.push_back(*c.toolDto(id));
        return json(tools);
    });
    route("GET", "/http-tools/{httpToolId}", [](const DemoCatalog &c, const CoreApiRequest &r) {
        const auto tool = c.toolDto(r.pathParams.at("httpToolId"));
        return tool ? json(*tool) : errorResponse(404, "not_found", "The tool does not exist.");
    });
    route("GET", "/demo/favicons/{name}", [](const DemoCatalog &, const CoreApiRequest &r) {
        CannedResponse picture;
        picture.contentType = "image/png";
        // std::atoi stops at the dot, so "2.png" gives 2, matching the address that faviconUrl
        // builds. A name without a leading number gives 0 and so the first colour.
        picture.body = faviconPng(std::atoi(r.pathParams.at("name").c_str()));
        return picture;
    }, true);
}

}  // namespace dorvo::test::demo
