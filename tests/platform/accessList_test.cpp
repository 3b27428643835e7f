// TAccessList without a file system: its narrowing for a new owner or group
// judged against a small model of the kernel's access check over every
// small list, and the attribute's bytes read and written back. Needs no
// root and no file system that keeps ACLs.
#include "platform/accessList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testsupport/access_list.h"

namespace {

constexpr uint16_t r = ACL_READ, w = ACL_WRITE, x = ACL_EXECUTE;

struct TUser {
  uint32_t uid;
  std::vector<uint32_t> groups;
};

// Whether the kernel gives `user` all of `wanted` on a file of `owner` and
// `group` with `acl`, its mode the one the list shows.
bool Allows(const TAcl& acl, uint32_t owner, uint32_t group, const TUser& user, uint16_t wanted) {
  return KernelGrants(AclModeBits(acl), acl, owner, group, user.uid, user.groups, wanted);
}

// Ids of the model; 0 is nobody's.
constexpr uint32_t kOldOwner = 1, kNewOwner = 2, kNamedUser = 3, kStranger = 4;
constexpr uint32_t kOldGroup = 11, kNewGroup = 12, kNamedGroup = 13;

// Every list of the owner's, the owning group's and the others' entries
// with read and write in all their combinations; and each of those with a
// mask, at most one named user and at most one named group, the named ones
// also naming the old or the new owner or group.
std::vector<TAcl> SmallLists() {
  const uint16_t permissions[] = {0, r, w, r | w};
  std::vector<TAcl> lists;
  for (const uint16_t owner : permissions)
    for (const uint16_t group : permissions)
      for (const uint16_t other : permissions)
        lists.push_back({{ACL_USER_OBJ, owner}, {ACL_GROUP_OBJ, group}, {ACL_OTHER, other}});
  std::vector<TAclEntry> namedUsers = {{ACL_USER, 0, 0}}, namedGroups = {{ACL_GROUP, 0, 0}};  // id 0: none
  for (const uint16_t permission : permissions) {
    for (const uint32_t id : {kNamedUser, kOldOwner, kNewOwner}) namedUsers.push_back({ACL_USER, permission, id});
    for (const uint32_t id : {kNamedGroup, kOldGroup, kNewGroup}) namedGroups.push_back({ACL_GROUP, permission, id});
  }
  const size_t minimal = lists.size();
  for (size_t i = 0; i < minimal; ++i)
    for (const uint16_t mask : permissions)
      for (const TAclEntry& namedUser : namedUsers)
        for (const TAclEntry& namedGroup : namedGroups) {
          TAcl acl = {lists[i][0]};
          if (namedUser.id != 0) acl.push_back(namedUser);
          acl.push_back(lists[i][1]);
          if (namedGroup.id != 0) acl.push_back(namedGroup);
          acl.push_back({ACL_MASK, mask});
          acl.push_back(lists[i][2]);
          lists.push_back(acl);
        }
  return lists;
}

// The list as getfacl's short form shows it ("u::rw- u:3:r-- g::--- ...").
std::string Describe(const TAcl& acl) {
  std::string text;
  for (const TAclEntry& entry : acl) {
    const bool named = entry.tag == ACL_USER || entry.tag == ACL_GROUP;
    const char tag = entry.tag == ACL_USER_OBJ || entry.tag == ACL_USER     ? 'u'
                     : entry.tag == ACL_GROUP_OBJ || entry.tag == ACL_GROUP ? 'g'
                     : entry.tag == ACL_MASK                                ? 'm'
                                                                            : 'o';
    text += std::string(1, tag) + ":" + (named ? std::to_string(entry.id) : "") + ":" +
            (entry.permission & r ? "r" : "-") + (entry.permission & w ? "w" : "-") +
            (entry.permission & x ? "x" : "-") + " ";
  }
  return text;
}

std::string Describe(const TUser& user) {
  std::string text = "user " + std::to_string(user.uid) + " in groups {";
  for (const uint32_t group : user.groups) text += " " + std::to_string(group);
  return text + " }";
}

// With the owner, the group or both changed, nobody but the new owner may
// do anything that the list denied them before: everyone with any of the
// model's ids in any of its groups, each right alone and both together.
TEST(AccessList, NarrowingForANewOwnerOrGroupGrantsNoOneButTheNewOwnerMore) {
  struct Change {
    const char* what;
    bool owner, group;
  };
  const Change changes[] = {{"owner", true, false}, {"group", false, true}, {"owner and group", true, true}};
  std::vector<TUser> users;
  for (const uint32_t uid : {kOldOwner, kNewOwner, kNamedUser, kStranger})
    for (unsigned in = 0; in < 8; ++in) {
      TUser user{uid, {}};
      for (unsigned bit = 0; bit < 3; ++bit)
        if (in & 1u << bit) user.groups.push_back(kOldGroup + bit);
      users.push_back(user);
    }
  const std::vector<TAcl> lists = SmallLists();
  ASSERT_EQ(lists.size(), 64u + 64u * 4 * 13 * 13);
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const uint32_t newOwner = change.owner ? kNewOwner : kOldOwner;
    const uint32_t newGroup = change.group ? kNewGroup : kOldGroup;
    int failures = 0;
    for (const TAcl& before : lists) {
      platform::TAccessList list;
      ASSERT_TRUE(list.Parse(AclBytes(before))) << Describe(before);
      list.NarrowForNewOwnerAndGroup(change.owner, change.group);
      const TAcl after = AclEntries(list.Bytes());
      for (const TUser& user : users) {
        if (user.uid == newOwner) continue;
        for (const uint16_t wanted : {r, w, static_cast<uint16_t>(r | w)}) {
          if (!Allows(after, newOwner, newGroup, user, wanted) || Allows(before, kOldOwner, kOldGroup, user, wanted))
            continue;
          if (++failures <= 5)
            ADD_FAILURE() << Describe(user) << " may now " << (wanted & r ? "r" : "") << (wanted & w ? "w" : "")
                          << ": " << Describe(before) << "-> " << Describe(after);
        }
      }
    }
    EXPECT_EQ(failures, 0);
  }
}

// A list narrowed to another grants no one anything that either of the two
// denied, for a file of the same owner and group: everyone with any of the
// model's ids in any of its groups, each right alone and both together.
// Lists of the owner's, the owning group's and the others' entries alone
// come out as the rights that both grant, entry by entry.
TEST(AccessList, NarrowingToAnotherListGrantsNoOneWhatEitherDenied) {
  const uint16_t permissions[] = {0, r, r | w};
  std::vector<TAcl> lists;
  for (const uint16_t group : permissions)
    for (const uint16_t other : permissions) {
      lists.push_back({{ACL_USER_OBJ, r | w}, {ACL_GROUP_OBJ, group}, {ACL_OTHER, other}});
      for (const uint16_t mask : permissions)
        for (const int namedUser : {-1, 0, int{r}, int{r | w}})
          for (const int namedGroup : {-1, 0, int{r}, int{r | w}}) {
            if (namedUser < 0 && namedGroup < 0) continue;
            TAcl acl = {{ACL_USER_OBJ, r | w}};
            if (namedUser >= 0) acl.push_back({ACL_USER, static_cast<uint16_t>(namedUser), kNamedUser});
            acl.push_back({ACL_GROUP_OBJ, group});
            if (namedGroup >= 0) acl.push_back({ACL_GROUP, static_cast<uint16_t>(namedGroup), kNamedGroup});
            acl.push_back({ACL_MASK, mask});
            acl.push_back({ACL_OTHER, other});
            lists.push_back(acl);
          }
    }
  std::vector<TUser> users;
  for (const uint32_t uid : {kOldOwner, kNamedUser, kStranger})
    for (const std::vector<uint32_t>& groups : std::vector<std::vector<uint32_t>>{
             {}, {kOldGroup}, {kNamedGroup}, {kOldGroup, kNamedGroup}})
      users.push_back({uid, groups});
  int failures = 0;
  for (const TAcl& first : lists)
    for (const TAcl& second : lists) {
      platform::TAccessList list, other;
      ASSERT_TRUE(list.Parse(AclBytes(first)) && other.Parse(AclBytes(second)));
      list.NarrowTo(other);
      const TAcl narrowed = AclEntries(list.Bytes());
      for (const TUser& user : users)
        for (const uint16_t wanted : {r, w, static_cast<uint16_t>(r | w)}) {
          if (!Allows(narrowed, kOldOwner, kOldGroup, user, wanted) ||
              (Allows(first, kOldOwner, kOldGroup, user, wanted) && Allows(second, kOldOwner, kOldGroup, user, wanted)))
            continue;
          if (++failures <= 5)
            ADD_FAILURE() << Describe(user) << " may now " << (wanted & r ? "r" : "") << (wanted & w ? "w" : "")
                          << ": " << Describe(first) << "and " << Describe(second) << "-> " << Describe(narrowed);
        }
    }
  EXPECT_EQ(failures, 0);
  const mode_t modes[] = {0, 0400, 0600, 0604, 0640, 0644, 0664, 0666, 0700, 0755};
  for (const mode_t first : modes)
    for (const mode_t second : modes) {
      platform::TAccessList list = platform::TAccessList::FromMode(first);
      list.NarrowTo(platform::TAccessList::FromMode(second));
      EXPECT_EQ(list.ModeBits(), first & second) << std::oct << first << " and " << second;
      EXPECT_FALSE(list.Extended());
    }
}

// A list read from the attribute's bytes gives the same bytes back, and
// the mode the kernel shows for it has the mask in the group's place; a
// mode read as a list gives that mode back.
TEST(AccessList, ReadListsGoBackAsTheyCameAndShowTheirMode) {
  struct Row {
    TAcl acl;
    mode_t mode;
  };
  const Row rows[] = {
      {{{ACL_USER_OBJ, r | w}, {ACL_GROUP_OBJ, r}, {ACL_OTHER, 0}}, 0640},
      {{{ACL_USER_OBJ, r | w | x}, {ACL_USER, r, 1000}, {ACL_USER, r | w, 1001}, {ACL_GROUP_OBJ, 0},
        {ACL_GROUP, r, 100}, {ACL_MASK, r | w}, {ACL_OTHER, x}},
       0761},
      {{{ACL_USER_OBJ, 0}, {ACL_GROUP_OBJ, r | w | x}, {ACL_MASK, 0}, {ACL_OTHER, r}}, 0004},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Describe(row.acl));
    platform::TAccessList list;
    ASSERT_TRUE(list.Parse(AclBytes(row.acl)));
    EXPECT_EQ(list.Bytes(), AclBytes(row.acl));
    EXPECT_EQ(list.ModeBits(), row.mode);
  }
  for (mode_t mode = 0; mode <= 0777; ++mode) {
    const platform::TAccessList list = platform::TAccessList::FromMode(mode | S_ISUID | S_IFREG);
    EXPECT_EQ(list.ModeBits(), mode);
    EXPECT_EQ(list.Bytes(), AclBytes({{ACL_USER_OBJ, static_cast<uint16_t>(mode >> 6)},
                                      {ACL_GROUP_OBJ, static_cast<uint16_t>(mode >> 3 & 7)},
                                      {ACL_OTHER, static_cast<uint16_t>(mode & 7)}}));
  }
}

// Bytes that are not such a list are refused.
TEST(AccessList, BytesThatAreNoListAreRefused) {
  const TAcl complete = {{ACL_USER_OBJ, r | w}, {ACL_GROUP_OBJ, r}, {ACL_OTHER, 0}};
  const std::string good = AclBytes(complete);
  std::string otherVersion = good;
  otherVersion[0] = 1;
  struct Row {
    const char* what;
    std::string bytes;
  };
  const Row rows[] = {
      {"nothing", ""},
      {"a cut header", good.substr(0, 3)},
      {"no entries", good.substr(0, 4)},
      {"a cut entry", good.substr(0, good.size() - 1)},
      {"another version", otherVersion},
      {"an unknown tag", AclBytes({{ACL_USER_OBJ, r}, {0x40, r}, {ACL_GROUP_OBJ, r}, {ACL_OTHER, 0}})},
      {"a permission beyond rwx", AclBytes({{ACL_USER_OBJ, 8}, {ACL_GROUP_OBJ, r}, {ACL_OTHER, 0}})},
      {"no owner's entry", AclBytes({{ACL_GROUP_OBJ, r}, {ACL_OTHER, 0}})},
      {"no owning group's entry", AclBytes({{ACL_USER_OBJ, r}, {ACL_MASK, r}, {ACL_OTHER, 0}})},
      {"no others' entry", AclBytes({{ACL_USER_OBJ, r}, {ACL_GROUP_OBJ, r}})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    platform::TAccessList list;
    EXPECT_FALSE(list.Parse(row.bytes));
  }
}

}  // namespace
