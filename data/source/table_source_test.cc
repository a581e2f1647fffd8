// The readers of every source, read to their end: each value as the expressions see it,
// from tables made here (DBF files through shapelib, compressed files through zlib and
// libzstd).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "data/source/json_source.h"
#include "data/source/open_table.h"
#include "tests/table_fixtures.h"

namespace data {

namespace {

using e2e::dbf_bytes;
using e2e::DbfField;
using e2e::gzip_bytes;
using e2e::zstd_bytes;

// A value as the tests write it: 1.5, "text", true, NULL or (its missing reason).
std::string shown(const Value& v) {
  char buffer[kNumberTextSize];
  switch (v.kind) {
    case Value::kNumber:
      return std::string(number_text(v.number, buffer));
    case Value::kText:
      return "\"" + std::string(v.text) + "\"";
    case Value::kLogical:
      return v.logical ? "true" : "false";
    case Value::kMissing:
      break;
  }
  return v.why == Missing::kNull ? "NULL" : "(" + std::string(missing_reason(v.why)) + ")";
}

// The columns, then each row as "where: v1 v2 ...", or the error where reading stopped.
std::string rows(TableSource& source) {
  std::string out;
  for (const std::string& c : source.columns()) out += c + ";";
  out += "\n";
  std::string error;
  for (;;) {
    TableSource::Status s = source.next(error);
    if (s == TableSource::kEnd) return out;
    if (s == TableSource::kError) return out + "error: " + error + "\n";
    out += source.where() + ":";
    for (std::size_t c = 0; c < source.columns().size(); ++c) {
      out += " " + shown(source.value(static_cast<int>(c)));
    }
    out += "\n";
  }
}

// A file in a fresh directory, removed with the test.
class TableFile {
 public:
  TableFile(const std::string& name, const std::string& bytes) {
    char dir[] = "/tmp/grf-source-XXXXXX";
    dir_ = mkdtemp(dir);
    path_ = dir_ + "/" + name;
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TableFile() {
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string dir_, path_;
};

// The rows of the table in a file, or the error that opening it gave.
// Options that read the table in the given format whatever its name.
SourceOptions read_as(TableFormat format) {
  SourceOptions options;
  options.format = format;
  return options;
}

std::string read_file(const std::string& name, const std::string& bytes,
                      SourceOptions options = {}) {
  TableFile file(name, bytes);
  std::string error;
  std::unique_ptr<TableSource> source = open_table(file.path(), options, error);
  if (!source) return "open: " + error + "\n";
  return rows(*source);
}

// The rows of JSON handed out a byte at a time, its keys scanned first or not.
std::string read_json(const std::string& json, bool lines, bool scan_keys) {
  JsonSource source(
      [&](std::string&) -> std::unique_ptr<ByteInput> {
        return std::make_unique<StringInput>(json, 1);
      },
      lines, scan_keys);
  std::string error;
  if (!source.start(error)) return "open: " + error + "\n";
  return rows(source);
}

TEST(JsonSource, ReadsEachKindOfValue) {
  const std::string array =
      "\xef\xbb\xbf [{\"a\": 1, \"b\": \"x\\u00e9\", \"c\": true},\n"
      " {\"b\": null, \"c\": false, \"d\": [1, {\"e\": null, \"f\": 2.50}]},\n"
      " {\"a\": 1e999, \"d\": {}, \"a2\": -0E-0, \"b\": \"\"}, {}]";
  const std::string want =
      "a;b;c;d;a2;\n"
      "object 1: 1 \"x\xc3\xa9\" true NULL NULL\n"
      "object 2: NULL NULL false \"[1,{\"e\":null,\"f\":2.5}]\" NULL\n"
      "object 3: (a number beyond the range of a double) \"\" NULL \"{}\" 0\n"
      "object 4: NULL NULL NULL NULL NULL\n";
  EXPECT_EQ(read_json(array, false, true), want);
  EXPECT_EQ(read_file("t.json", array), want);
  // One object per line, blank lines skipped; a number beyond range whole in the line.
  EXPECT_EQ(
      read_json("{\"a\": -1e400, \"b\": 2}\n\n  \r\n{\"b\": 12345678901234567890}\n", true, true),
      "a;b;\nline 1: (a number beyond the range of a double) 2\n"
      "line 4: NULL 1.2345678901234567e+19\n");
  // On standard input the first object is parsed for its keys, then again as the first row.
  EXPECT_EQ(read_json("{\"a\": -1e400, \"b\": -0E-0, \"c\": 1e999}\n{\"b\": 1e999}", true, false),
            "a;b;c;\nline 1: (a number beyond the range of a double) 0 (a number beyond the range "
            "of a double)\nline 2: NULL (a number beyond the range of a double) NULL\n");
}

TEST(JsonSource, TakesTheFirstObjectsKeysWithoutTheScan) {
  const std::string late = "[{\"a\": 1}, {\"a\": 2, \"B\": 3}, {\"b\": 4}]";
  EXPECT_EQ(read_json(late, false, true),
            "a;B;b;\nobject 1: 1 NULL NULL\nobject 2: 2 3 NULL\nobject 3: NULL NULL 4\n");
  EXPECT_EQ(read_json(late, false, false), "a;\nobject 1: 1\nobject 2: 2\nobject 3: NULL\n");
  JsonSource source(
      [&](std::string&) -> std::unique_ptr<ByteInput> {
        return std::make_unique<StringInput>(late);
      },
      false, false);
  std::string error;
  ASSERT_TRUE(source.start(error));
  EXPECT_EQ(source.late_column({"c", "b"}),
            "object 2 has the key \"B\", which the first object lacks: on standard input the "
            "columns are the first object's keys; name the file to have all its keys read");
  // A number beyond range before the key does not hide it.
  JsonSource beyond(
      [](std::string&) -> std::unique_ptr<ByteInput> {
        return std::make_unique<StringInput>("[{\"a\": 1}, {\"a\": 1e999, \"b\": 2}]");
      },
      false, false);
  ASSERT_TRUE(beyond.start(error));
  EXPECT_EQ(beyond.late_column({"b"}).substr(0, 25), "object 2 has the key \"b\",");
}

TEST(JsonSource, SaysWhatItExpects) {
  const std::string expects = "the reader expects an array of objects, or one object per line";
  struct Case {
    std::string json;
    bool lines;
    std::string want;
  };
  const Case cases[] = {
      {"{\"data\": [\n{\"a\": 1}]}", true,
       "open: line 1: syntax error while parsing value - unexpected end of input; expected "
       "'[', '{', or a literal; " +
           expects + "\n"},
      {"[1, 2]", false, "open: object 1: not an object; " + expects + "\n"},
      {"[{\"a\": 1} {\"a\": 2}]", false,
       "a;\nobject 1: 1\nerror: after object 1: neither a comma nor the array's end; " + expects +
           "\n"},
      {"[{\"a\": 1}", false, "a;\nobject 1: 1\nerror: the array ends too early; " + expects + "\n"},
      {"[{\"a\": 1}] x", false,
       "a;\nobject 1: 1\nerror: more after the array's end; " + expects + "\n"},
      {"[{\"a\": [1}]", false,
       "open: object 1: syntax error while parsing array - unexpected '}'; expected ']'\n"},
      {"[{\"a\": \"\xff\"}]", false,
       "open: object 1: syntax error while parsing value - invalid string: ill-formed UTF-8 "
       "byte; last read: '\"\xff'\n"},
      {"[{\"a\": " + std::string(600, '[') + std::string(600, ']') + "}]", false,
       "open: object 1: nested deeper than 512 levels\n"},
      {"[\"a\"]", true, "open: line 1: not an object; " + expects + "\n"},
      // A malformed number beyond range is no number.
      {"{\"a\": 1e999e5}", true,
       "open: line 1: number overflow parsing '1e999'; " + expects + "\n"},
      // What was last read is the table's own bytes, whatever follows it.
      {"{\"a\": tru1e999}", true,
       "open: line 1: syntax error while parsing value - invalid literal; last read: '\"a\": "
       "tru1'; " +
           expects + "\n"},
  };
  // Read as from standard input, so that the first object is parsed before any row.
  for (const Case& c : cases) EXPECT_EQ(read_json(c.json, c.lines, false), c.want) << c.json;
  // An object too long to hold is named by its own number.
  const std::string long_text = "\"" + std::string(std::size_t{64} << 20, 'x') + "\"";
  for (bool lines : {false, true}) {
    std::string json = "{\"a\": 1}\n{\"a\": " + long_text + "}";
    if (!lines) json = "[" + json.replace(json.find('\n'), 1, ",") + "]";
    JsonSource source(
        [&](std::string&) -> std::unique_ptr<ByteInput> {
          return std::make_unique<StringInput>(json);
        },
        lines, false);
    std::string error;
    ASSERT_TRUE(source.start(error)) << error;
    EXPECT_EQ(rows(source), std::string(lines ? "a;\nline 1: 1\nerror: line 2"
                                              : "a;\nobject 1: 1\nerror: object 2") +
                                ": an object longer than 64 MiB\n");
  }
  // A file's keys are gathered first; what is wrong is met with the rows.
  EXPECT_EQ(read_json("[{\"a\": 1}, {\"b\": tru}]", false, true),
            "a;b;\nobject 1: 1 NULL\nerror: object 2: syntax error while parsing value - invalid "
            "literal; last read: '\"b\": tru}'\n");
}

TEST(DbfSource, ReadsEveryFieldTypeWithBlanks) {
  const std::string table =
      dbf_bytes({{"NAME", 'C', 8},
                 {"N", 'N', 6, 1},
                 {"F", 'F', 8, 2},
                 {"D", 'D', 8},
                 {"L", 'L', 1},
                 {"MEMO", 'M', 10}},
                [](DBFHandle h) {
                  DBFWriteStringAttribute(h, 0, 0, "  a b");
                  DBFWriteDoubleAttribute(h, 0, 1, 12.5);
                  DBFWriteDoubleAttribute(h, 0, 2, -0.25);
                  DBFWriteIntegerAttribute(h, 0, 3, 20240131);
                  DBFWriteLogicalAttribute(h, 0, 4, 'T');
                  DBFWriteStringAttribute(h, 0, 5, "0000000001");
                  // Blanks, overflow stars and '?'.
                  DBFWriteStringAttribute(h, 1, 0, "");
                  DBFWriteNULLAttribute(h, 1, 1);
                  DBFWriteAttributeDirectly(h, 1, 2, const_cast<char*>("********"));
                  DBFWriteNULLAttribute(h, 1, 3);
                  DBFWriteAttributeDirectly(h, 1, 4, const_cast<char*>("?"));
                  // A deleted record is skipped.
                  DBFWriteStringAttribute(h, 2, 0, "gone");
                  DBFMarkRecordDeleted(h, 2, 1);
                  DBFWriteStringAttribute(h, 3, 0, "last");
                  DBFWriteAttributeDirectly(h, 3, 3, const_cast<char*>("        "));
                  DBFWriteAttributeDirectly(h, 3, 4, const_cast<char*>(" "));
                  DBFWriteAttributeDirectly(h, 4, 4, const_cast<char*>("n"));
                });
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(read_file("t.dbf", table),
            "NAME;N;F;D;L;MEMO;\n"
            "record 1: \"  a b\" 12.5 -0.25 \"2024-01-31\" true NULL\n"
            "record 2: \"\" NULL NULL NULL NULL NULL\n"
            "record 4: \"last\" NULL NULL NULL NULL NULL\n"
            "record 5: \"\" NULL NULL NULL false NULL\n");
  // The same table from a gzip file, which is copied to a temporary file first; a .DBF
  // name in any case.
  EXPECT_EQ(read_file("T.DBF.gz", gzip_bytes(table)), read_file("t.dbf", table));
  // The memo field cannot be read, the others can.
  TableFile file("t.dbf", table);
  std::string error;
  std::unique_ptr<TableSource> source = open_table(file.path(), {}, error);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->unreadable(5), "memo fields are not read");
  EXPECT_EQ(source->unreadable(0), "");
}

TEST(DbfSource, RefusesADamagedHeaderOrTooManyRecords) {
  const std::string table = dbf_bytes({{"A", 'N', 4}}, [](DBFHandle h) {
    for (int i = 0; i < 3; ++i) DBFWriteIntegerAttribute(h, i, 0, i);
  });
  ASSERT_GE(table.size(), 65u);
  std::string more = table;
  more[4] = 100;  // the record count
  EXPECT_EQ(read_file("t.dbf", more, read_as(TableFormat::kDbf)),
            "open: the header counts 100 records, more than the file holds: it is damaged or "
            "cut short\n");
  std::string bad_field = table;
  bad_field[32 + 16] = static_cast<char>(200);  // the field's width beyond the record
  EXPECT_EQ(read_file("t.dbf", bad_field, read_as(TableFormat::kDbf)),
            "open: not a DBF table, or its header is damaged\n");
  EXPECT_EQ(read_file("t.dbf", table.substr(0, 40), read_as(TableFormat::kDbf)),
            "open: not a DBF table, or its header is damaged\n");
  // A .dbf name says DBF: first bytes that are no DBF header are a damaged table.
  EXPECT_EQ(read_file("t.dbf", "A\n1\n"), "open: not a DBF table, or its header is damaged\n");
}

// The header's length must take every field descriptor and their terminator, or the records
// would be read from inside the header; the record count is the header's unsigned number.
TEST(DbfSource, RefusesAHeaderShorterThanItsFieldsAndCountsUnsigned) {
  const std::string table = dbf_bytes({{"A", 'N', 4}, {"B", 'C', 3}}, [](DBFHandle h) {
    for (int i = 0; i < 3; ++i) {
      DBFWriteIntegerAttribute(h, i, 0, i);
      DBFWriteStringAttribute(h, i, 1, "x");
    }
  });
  ASSERT_EQ(static_cast<unsigned char>(table[8]) | table[9] << 8, 97);
  auto with = [&](std::size_t at, std::string bytes) {
    std::string t = table;
    t.replace(at, bytes.size(), bytes);
    return t;
  };
  auto header_length = [&](unsigned n) {
    return with(8, std::string{static_cast<char>(n & 0xff), static_cast<char>(n >> 8)});
  };
  const std::string too_short =
      "open: the header says it is %s bytes long, less than its 2 "
      "fields take (97): it is damaged\n";
  auto short_by = [&](const char* n) {
    std::string m = too_short;
    return m.replace(m.find("%s"), 2, n);
  };
  const std::string beyond = " records, more than the file holds: it is damaged or cut short\n";
  const std::string rows = "A;B;\nrecord 1: 0 \"x\"\nrecord 2: 1 \"x\"\nrecord 3: 2 \"x\"\n";
  struct Case {
    std::string bytes, want;
  };
  const Case cases[] = {
      {table, rows},
      // A longer header (one byte more after the terminator) holds.
      {header_length(98).insert(97, 1, '\0'), rows},
      {header_length(96), short_by("96")},
      {header_length(65), short_by("65")},
      {header_length(32), short_by("32")},
      {header_length(16), short_by("16")},
      {header_length(0), short_by("0")},
      {with(4, std::string("\0\0\0\x80", 4)), "open: the header counts 2147483648" + beyond},
      {with(4, "\xff\xff\xff\xff"), "open: the header counts 4294967295" + beyond},
      {with(4, "\xff\xff\xff\x7f"), "open: the header counts 2147483647" + beyond},
      {with(32 + 32 * 2, "\x20"), "open: not a DBF table, or its header is damaged\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_file("t.dbf", c.bytes), c.want);
    EXPECT_EQ(read_file("t", c.bytes, read_as(TableFormat::kDbf)), c.want);
  }
}

TEST(OpenTable, DecompressesAndRefuses) {
  const std::string csv = "A,B\n1,x\n2,y\n";
  const std::string want = read_file("t.csv", csv);
  EXPECT_EQ(read_file("t.csv.gz", gzip_bytes(csv)), want);
  EXPECT_EQ(read_file("t.csv.gz", gzip_bytes(csv) + gzip_bytes("3,z\n")),
            want.substr(0, want.size()) + "line 4: 3 \"z\"\n");
  EXPECT_EQ(read_file("t.zst", zstd_bytes(csv)), want);
  EXPECT_EQ(read_file("t.tsv.zst", zstd_bytes("A\tB\n1\tx\n")), "A;B;\nline 2: 1 \"x\"\n");
  EXPECT_EQ(read_file("t.gz", gzip_bytes(csv).substr(0, 20)),
            "open: the gzip data ends too early\n");
  EXPECT_EQ(read_file("t.gz", gzip_bytes(gzip_bytes(csv))),
            "open: is compressed twice; decompress it once first\n");
  EXPECT_EQ(read_file("t.ndjson.gz", gzip_bytes("{\"A\": 1}\n")), "A;\nline 1: 1\n");
  EXPECT_EQ(read_file("t.xlsx", "PK\x03\x04rest"),
            "open: is a zip archive (as spreadsheets are), which is not read: save the sheet as "
            "CSV, or unpack the table\n");
  EXPECT_EQ(read_file("t.parquet", "PAR1rest"),
            "open: is a Parquet file, which is not read: export it as CSV or NDJSON\n");
  EXPECT_EQ(read_file("t.pdf", "%PDF-1.7\n"),
            "open: is a PDF document, not a table: export its table as CSV\n");
  // The format named wins over what the bytes say.
  EXPECT_EQ(read_file("t.pdf", "%PDF-1.7\n1\n", read_as(TableFormat::kCsv)),
            "%PDF-1.7;\nline 2: 1\n");
  EXPECT_EQ(read_file("t.csv", "{\"A\": 1}\n", read_as(TableFormat::kTsv)), "{\"A\": 1};\n");
}

}  // namespace

}  // namespace data
