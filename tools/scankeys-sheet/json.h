/*
 * Builds one JSON text by appending to a string, with commas placed by two flags instead of a
 * stack of open containers. Separate reads the flags before a key or value goes out; Open, Close
 * and Key set them for what comes next. Nesting is the caller's to keep right: a Begin call needs
 * its End, and inside an object a value needs a Key before it.
 */
#pragma once
// A small JSON writer: values are appended in order; texts are UTF-8.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace scankeys::tool {

class Json {
public:
    Json& BeginObject() { return Open('{'); }
    Json& EndObject() { return Close('}'); }
    Json& BeginArray() { return Open('['); }
    Json& EndArray() { return Close(']'); }
    Json& Key(std::string_view key) {
        Separate();
        String(key);
        out_ += ':';
        afterKey_ = true;
        return *this;
    }
    Json& Value(std::string_view text) {
        Separate();
        String(text);
        return *this;
    }
    // Without this overload a string literal would go to the bool one: pointer to bool is a
    // standard conversion and beats the one to string_view.
    Json& Value(const char* text) { return Value(std::string_view(text)); }
    Json& Value(std::int64_t number) {
        Separate();
        out_ += std::to_string(number);
        return *this;
    }
    // A fraction, with up to six significant decimals.
    Json& Number(double number) {
        Separate();
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", number);
        out_ += text;
        return *this;
    }
    Json& Value(bool flag) {
        Separate();
        out_ += flag ? "true" : "false";
        return *this;
    }
    Json& Null() {
        Separate();
        out_ += "null";
        return *this;
    }
    const std::string& Text() const { return out_; }

private:
    Json& Open(char c) {
        Separate();
        out_ += c;
        first_ = true;
        return *this;
    }
    // The closed container is itself an element of its parent, so what follows needs a comma, even
    // when the container was empty.
    Json& Close(char c) {
        out_ += c;
        first_ = false;
        return *this;
    }
    // Writes the comma due before a key or value. In {"a":1,"b":2} the "a" comes first and the 1
    // follows its key, so neither gets one; "b" does.
    void Separate() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (!first_ && !out_.empty()) out_ += ',';
        first_ = false;
    }
    void String(std::string_view text) {
        out_ += '"';
        for (unsigned char c : text) {
            switch (c) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                default:
                    if (c < 0x20) {
                        char buffer[8];
                        std::snprintf(buffer, sizeof buffer, "\\u%04X", c);
                        out_ += buffer;
                    } else {
                        out_ += static_cast<char>(c);
                    }
            }
        }
        out_ += '"';
    }

    std::string out_;
    bool first_ = true;
    bool afterKey_ = false;
};

}  // namespace scankeys::tool
