// Writes the seed tables of the C-interface fuzz target (and of the table
// reader's) through the C interface itself: for each codec, a table of one
// block, one of several blocks and one of several pages, each with records,
// lists and metadata.
//   c_interface_seeds <directory>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "file/sstable/internal/sstable_extern.h"

namespace {

void WriteTable(const std::string& path, const char* codec, int records, size_t value_size) {
  TavoTableBuilder* builder = TavoTableBuilderCreate(path.c_str(), codec);
  for (int i = 0; i < records; ++i) {
    std::string value = "record " + std::to_string(i) + " ";
    value.resize(value_size, static_cast<char>('a' + i % 26));
    ByteArray record = {&value[0], value.size()};
    TavoTableBuilderWrite(builder, &record);
  }
  for (int l = 0; l < 3; ++l) {
    std::vector<std::string> elements;
    std::vector<ByteArray> arrays;
    for (int j = 0; j <= l; ++j) elements.push_back("element " + std::to_string(j));
    for (size_t j = 0; j < elements.size(); ++j) {
      ByteArray element = {&elements[j][0], elements[j].size()};
      arrays.push_back(element);
    }
    ByteArrayList list = {arrays.empty() ? NULL : arrays.data(), arrays.size()};
    TavoTableBuilderWriteList(builder, &list);
  }
  char tag[] = "seed";
  ByteArray value = {tag, strlen(tag)};
  TavoTableBuilderAddMetaData(builder, "tag", &value);
  TavoTableBuilderAddMetaData(builder, "codec", &value);
  TavoTableBuilderBuild(builder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: c_interface_seeds <directory>\n");
    return 2;
  }
  const std::string dir = argv[1];
  mkdir(dir.c_str(), 0755);
  const char* const codecs[] = {"kLzo", "kZlib", "kUnCompress", "kGzip", "kSnappy"};
  for (size_t c = 0; c < sizeof(codecs) / sizeof(codecs[0]); ++c) {
    WriteTable(dir + "/" + codecs[c] + "-small.sst", codecs[c], 4, 20);
    WriteTable(dir + "/" + codecs[c] + "-blocks.sst", codecs[c], 24, 400);
    // Blocks that end before the file's last page: a lookup in a plain
    // table searches them where they lie in the file's mapping.
    WriteTable(dir + "/" + codecs[c] + "-pages.sst", codecs[c], 90, 300);
    struct stat st;
    if (stat((dir + "/" + codecs[c] + "-blocks.sst").c_str(), &st) != 0) return 1;
  }
  return 0;
}
