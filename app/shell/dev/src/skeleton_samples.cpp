/*
 * Supplies fixed sample objects. The user, the space and the knowledge base are function-local
 * statics, built on first use and handed out by reference from then on. They nest: the knowledge
 * base holds copies of the space, whose owner is the user. Tree nodes are built afresh on each
 * call because their depth varies.
 */
#include "dorvo/shell/dev/skeleton_samples.h"

namespace dorvo::shell {

namespace {

// Tabler's "folder".
constexpr int kFolderIcon = 0xEAAD;

}  // namespace

const api::UserDto &SkeletonSamples::user()
{
    static const api::UserDto sample = api::UserDto::create([](api::UserDtoBuilder &b) {
        b.setId("user-id-123")
            .setEmail("sample.user@example.invalid")
            .setFirstName("Sample")
            .setLastName("User")
            .setIsActive(true)
            .setRole(api::UserRole::USER)
            .setAccessibleSpaces(std::vector<api::SpaceLightDto>{})
            .setGroups(std::vector<api::GroupLightDto>{});
    });
    return sample;
}

const api::SpaceDto &SkeletonSamples::space()
{
    // The initializer calls user(), so user() must never call space(): re-entering a static that
    // is still being initialized is undefined.
    static const api::SpaceDto sample = api::SpaceDto::create([](api::SpaceDtoBuilder &b) {
        const api::OwnerUserDto owner = api::OwnerUserDto::create([](api::OwnerUserDtoBuilder &o) {
            o.setUser(user()).setType("USER");
        });
        const api::AccessPermissionDto permissions = api::AccessPermissionDto::create([](api::AccessPermissionDtoBuilder &p) {
            p.setGroups(std::vector<api::GroupAccessPermissionDto>{})
                .setUsers(std::vector<api::UserAccessPermissionDto>{})
                .setCompany(api::AccessPermission::NONE);
        });
        b.setId("space-id")
            .setName("Example Space")
            .setScope(api::SpaceScope::TEAM)
            .setMyPermission(api::AccessPermission::EDIT)
            .setOwner(api::OwnerResponseDto::of(owner))
            .setAccessPermissions(permissions);
    });
    return sample;
}

const SkeletonKnowledgeBase &SkeletonSamples::knowledgeBase()
{
    static const SkeletonKnowledgeBase sample{space(), {space(), space(), space()}};
    return sample;
}

// Only the depth differs between nodes; they all share one id, so it cannot tell them apart.
SkeletonTreeNode SkeletonSamples::treeNode(int depth)
{
    SkeletonTreeNode node;
    node.id = QStringLiteral("example_id");
    node.name = QStringLiteral("Example Node ...");
    node.iconCode = kFolderIcon;
    node.depth = depth;
    return node;
}

}  // namespace dorvo::shell
