// Reading EasyNet files back in tests: their documents (each ended by a line
// holding only the character 0), checked by two XML parsers, and the value
// lines of each document as a parser sees them.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace hnx::test {

// The documents of a file, without their end lines. A file that does not end
// with an end line is a failure.
inline std::vector<std::string> EasyNetDocuments(const std::string& bytes) {
  static const std::string kEnd("\r\n\0\r\n", 5);
  std::vector<std::string> documents;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find(kEnd, start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "document without its end line: " << bytes.substr(start, 200);
      break;
    }
    documents.push_back(bytes.substr(start, end + 2 - start));
    start = end + kEnd.size();
  }
  return documents;
}

// One value line: name and value (UTF-8, as the parser decoded it).
using TValueLine = std::pair<std::string, std::string>;

// A document as pugixml reads it: the root element's name and attribute
// "Action", and per element (root first, then each child element in order)
// its value lines.
struct TParsedDocument {
  bool ok = false;
  std::string root;
  std::string action;
  std::vector<std::vector<TValueLine>> elements;
};

inline std::vector<TValueLine> ValueLines(const pugi::xml_node& element) {
  std::vector<TValueLine> lines;
  for (const pugi::xml_node& child : element.children()) {
    if (child.type() != pugi::node_pcdata) continue;
    const std::string text = child.value();
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      if (!line.empty()) {
        const size_t equals = line.find('=');
        EXPECT_NE(equals, std::string::npos) << "not a value line: " << line;
        lines.emplace_back(line.substr(0, equals),
                           equals == std::string::npos ? "" : line.substr(equals + 1));
      }
      start = end + 1;
    }
  }
  return lines;
}

inline TParsedDocument ParseDocument(const std::string& document) {
  TParsedDocument parsed;
  pugi::xml_document doc;
  const pugi::xml_parse_result result =
      doc.load_buffer(document.data(), document.size(), pugi::parse_default, pugi::encoding_utf8);
  EXPECT_TRUE(result) << result.description() << " at " << result.offset << ":\n" << document;
  if (!result) return parsed;
  int roots = 0;
  for (const pugi::xml_node& node : doc.children())
    if (node.type() == pugi::node_element) ++roots;
  EXPECT_EQ(roots, 1) << document;
  const pugi::xml_node root = doc.document_element();
  parsed.ok = roots == 1;
  parsed.root = root.name();
  parsed.action = root.attribute("Action").value();
  parsed.elements.push_back(ValueLines(root));
  for (const pugi::xml_node& child : root.children())
    if (child.type() == pugi::node_element) {
      EXPECT_EQ(child.first_child().type() == pugi::node_element, false) << "nested deeper";
      parsed.elements.push_back(ValueLines(child));
    }
  return parsed;
}

// Runs xmllint --noout over each document of the files; failures name the file.
inline void ExpectXmllintAccepts(const std::vector<std::pair<std::string, std::string>>& files) {
  TempDir dir;
  std::string command = "xmllint --noout";
  int n = 0;
  for (const auto& [name, bytes] : files)
    for (const std::string& document : EasyNetDocuments(bytes)) {
      const std::string path = dir / (std::to_string(n++) + ".xml");
      WriteFile(path, document);
      command += " '" + path + "'";
    }
  if (n == 0) return;
  command += " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << output;
}

// Every document of every file parses, with pugixml and with xmllint.
inline void ExpectWellFormed(const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    for (const std::string& document : EasyNetDocuments(bytes)) ParseDocument(document);
  }
  ExpectXmllintAccepts(files);
}

}  // namespace hnx::test
