// A host program may define functions with the names and signatures of the
// library's own. The library's internal calls still reach its own code: this
// program defines SystemKey and SystemListKey with other key layouts, writes a
// table through the C interface and finds the library's keys in the file.
#include "file/sstable/internal/sstable_extern.h"

#include <string>

#include "base/scoped_ptr.h"
#include "file/file_test_util.h"
#include "file/sstable/internal/sstable_test_util.h"
#include "file/sstable/public/sstable.h"
#include "gtest/gtest.h"

std::string SystemKey(uint32 index) { return "host-record-" + std::to_string(index); }

std::string SystemListKey(uint32 index, uint32 sub_index) {
  return "host-list-" + std::to_string(index) + "-" + std::to_string(sub_index);
}

namespace {

TEST(InterpositionTest, HostDefinitionsDoNotReplaceTheLibrarys) {
  ASSERT_EQ("host-record-0", SystemKey(0));  // the host's own calls reach its own
  file::test::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.Path("records.sst");

  char first[] = "first";
  char second[] = "second";
  ByteArray record = {first, 5};
  ByteArray list_values[] = {{first, 5}, {second, 6}};
  ByteArrayList list = {list_values, 2};
  TavoTableBuilder* builder = TavoTableBuilderCreate(path.c_str(), "kSnappy");
  ASSERT_TRUE(builder != NULL);
  ASSERT_EQ(0, TavoTableBuilderWrite(builder, &record));    // record 0
  ASSERT_EQ(0, TavoTableBuilderWriteList(builder, &list));  // list 1
  TavoTableBuilderBuild(builder);

  const file::sstable::test::Records expected = {
      {"0000000000", "first"}, {"0000001000", "first"}, {"0000001001", "second"}};
  EXPECT_EQ(expected, file::sstable::test::ReadTableFile(path));

  TavoTable* table = TavoTableOpen(path.c_str());
  ASSERT_TRUE(table != NULL);
  ByteArray* read = TavoTableRead(table, 0);
  ASSERT_TRUE(read != NULL);
  EXPECT_EQ("first", std::string(read->data, read->length));
  FreeByteArray(read);
  TavoTableClose(table);
}

}  // namespace
