// The codec numbers of table files.
//
// Every data block of a table is compressed with the one codec whose number
// the table's trailer and the build options record. The numbers are part of
// the file format and never change.
#ifndef FILE_SSTABLE_PUBLIC_COMPRESSION_CODEC_H_
#define FILE_SSTABLE_PUBLIC_COMPRESSION_CODEC_H_

namespace file {

class Compression_Codec {
 public:
  // The codec of a data block, with the codec name it stands for. kUnCompress
  // blocks are stored plain; kUnknown is never accepted. The enumeration has
  // the range of an int so that any number read from a file converts to it.
  enum CompressionCodec : int {
    kLzo = 0,         // "lzo"
    kZlib = 1,        // "zlib"
    kUnCompress = 2,  // none
    kGzip = 3,        // "gzip"
    kSnappy = 4,      // "snappy"
    kUnknown = 5,
  };

  virtual ~Compression_Codec() {}
};

}  // namespace file

#endif  // FILE_SSTABLE_PUBLIC_COMPRESSION_CODEC_H_
