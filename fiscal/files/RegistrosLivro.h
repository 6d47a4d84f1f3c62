#pragma once
// Records of block 0 that both pipe books write alike: the company's
// complementary data (0005), its accountant (0100) and the software house
// (0125), with the company row that record 0000 also reads.

#include <QString>

#include <memory>

class TQuery;

namespace kv::fiscal {

class LivroPipe;

// The company's partner row with its municipality; a missing row gives
// empty fields.
class ContribuinteLivro
{
public:
    explicit ContribuinteLivro(int empresa);
    ~ContribuinteLivro();
    QString operator()(const char *campo) const;

private:
    std::unique_ptr<TQuery> m_q;
};

void Grava0005(LivroPipe &l, const ContribuinteLivro &e);
void Grava0100(LivroPipe &l, int empresa);
void Grava0125(LivroPipe &l);

} // namespace kv::fiscal
