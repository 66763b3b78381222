#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pairs of texts in the order a tag lists them (user-defined texts and URLs,
// involved people), with one pair selected for reading. Adding a pair selects
// the first stored pair, not the new one.
class TMP3Id3PairList {
public:
    void Clear();

    int32_t ItemCount() const { return static_cast<int32_t>(FFirsts.size()); }
    int32_t ItemIndex() const { return FItemIndex; }
    // Selects a pair; an index that names none empties both selected texts.
    void SetItemIndex(int32_t index);

protected:
    void AddPair(std::string first, std::string second);
    const std::string& SelectedFirst() const { return FSelectedFirst; }
    const std::string& SelectedSecond() const { return FSelectedSecond; }

private:
    std::vector<std::string> FFirsts;
    std::vector<std::string> FSeconds;
    int32_t FItemIndex = 0;
    std::string FSelectedFirst;
    std::string FSelectedSecond;
};

// User-defined texts ("TXXX"): a description and a value per pair.
class TMP3Id3UDText : public TMP3Id3PairList {
public:
    void Add(std::string description, std::string value) {
        AddPair(std::move(description), std::move(value));
    }
    const std::string& Description() const { return SelectedFirst(); }
    const std::string& Value() const { return SelectedSecond(); }
};

// User-defined URLs ("WXXX"): a description and a URL per pair.
class TMP3Id3UDUrl : public TMP3Id3PairList {
public:
    void Add(std::string description, std::string url) { AddPair(std::move(description), std::move(url)); }
    const std::string& Description() const { return SelectedFirst(); }
    const std::string& URL() const { return SelectedSecond(); }
};

// Involved people ("IPLS"): a job and a person per pair.
class TMP3IdIpl : public TMP3Id3PairList {
public:
    void Add(std::string job, std::string person) { AddPair(std::move(job), std::move(person)); }
    const std::string& Job() const { return SelectedFirst(); }
    const std::string& Person() const { return SelectedSecond(); }
};
