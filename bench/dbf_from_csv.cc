// Writes the benchmark's sales table (REGION,MONTH,A,B,C from bench/lib.sh, no quotes) as
// a DBF table through shapelib, as the programs that make DBF tables write them.
//
//     dbf_from_csv SALES.CSV SALES.DBF
#include <shapefil.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dbf_from_csv SALES.CSV SALES.DBF\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  DBFHandle dbf = DBFCreate(argv[2]);
  if (!in || dbf == nullptr) {
    std::fprintf(stderr, "cannot open %s or create %s\n", argv[1], argv[2]);
    return 1;
  }
  DBFAddField(dbf, "REGION", FTString, 10, 0);
  DBFAddField(dbf, "MONTH", FTInteger, 2, 0);
  for (const char* name : {"A", "B", "C"}) DBFAddField(dbf, name, FTDouble, 12, 2);
  std::string line;
  std::getline(in, line);  // the header
  int record = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; std::getline(fields, field, ','); ++i) {
      if (i == 0) {
        DBFWriteStringAttribute(dbf, record, i, field.c_str());
      } else if (i == 1) {
        DBFWriteIntegerAttribute(dbf, record, i, std::atoi(field.c_str()));
      } else {
        DBFWriteDoubleAttribute(dbf, record, i, std::strtod(field.c_str(), nullptr));
      }
    }
    ++record;
  }
  DBFClose(dbf);
  return 0;
}
