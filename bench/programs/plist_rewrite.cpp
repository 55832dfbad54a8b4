// The floor of a print with a large store: libplist reading the preference file once and writing
// it once, replaced as the store replaces it (temporary file, flush, rename, flush of the folder).
// The first argument's value is changed, so the file written differs from the file read.
#include <fcntl.h>
#include <plist/plist.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string path = argv[1];
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  plist_t root = nullptr;
  plist_from_xml(text.data(), uint32_t(text.size()), &root);
  if (!root) return 2;
  plist_dict_set_item(root, argv[2], plist_new_string(argv[3]));
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(root, &xml, &length);
  if (!xml) return 2;
  const std::string temporary = path + ".new";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const bool written = fd >= 0 && write(fd, xml, length) == ssize_t(length) && fsync(fd) == 0;
  if (fd >= 0) close(fd);
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) return 2;
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) fsync(dir), close(dir);
  plist_to_xml_free(xml);
  plist_free(root);
  return 0;
}
