/*
 * Tests loading an operation type from table opnf, both as a TipoOpnf object and as a
 * TRegistroOperacao record, and mapping ordinals to operation codes. The fixture inserts row 31,
 * whose species is wider than the record's field and whose nature is stored with a trailing blank.
 * The object keeps the full species and drops the blank. The record cuts each text to its field
 * width. An unknown code gives an object with empty texts, false flags and zero numbers rather
 * than an error.
 */
#include "core/TipoOpnf.h"

#include "core/tests/ApoioSessao.h"

namespace {

class TipoOpnfTest : public kv::test::SessaoTest
{
protected:
    TipoOpnfTest()
    {
        // A species wider than the record's field, a nature stored with its
        // blank (char(2)).
        tdb.exec(R"(insert into opnf (opnfcod, opnfdes, opnfsta, opnftopnfcod, opnfcpr, opnf_conta_id, opnfgt, opnfgtcode,
                      opnfgtcodi, opnfcfop, opnfcfopcode, opnfcfopcodi, opnfcfopcodincontricms, opnfesp, opnfcv, opnftrat,
                      opnfcped, opnfpiscofins, opnf_cc_id, opnfnat, opnftipoemissaonf)
                    values (31, 'DESPESA DE FRETE', 'GC', 'CF', 'S', 12, 'S', 3, 4, 'N', 1352, 2352, 2353, 'NFCE', 'N', 'G',
                            'S', 'N', 7, 'E ', 'T'))");
    }
};

TEST_F(TipoOpnfTest, TheObjectHoldsEveryColumnAndAnUnknownCodeHoldsNothing)
{
    const auto op = TipoOpnf::CriaTipoOpnf(31);
    EXPECT_EQ(op->Codigo, 31);
    EXPECT_EQ(op->Status, "GC");
    EXPECT_EQ(op->TipoOperacao, "CF");
    EXPECT_EQ(op->Especie, "NFCE");
    EXPECT_EQ(op->Rateio, "G");
    EXPECT_EQ(op->Natureza, "E");
    EXPECT_EQ(op->TipoEmissao, "T");
    // Flag columns are stored as S or N and read as true or false.
    EXPECT_TRUE(op->GeraConta);
    EXPECT_TRUE(op->UsaGT);
    EXPECT_FALSE(op->UsaCFOP);
    EXPECT_TRUE(op->ConsistePedido);
    EXPECT_FALSE(op->CalculaCusto);
    EXPECT_FALSE(op->UsaPisCofins);
    EXPECT_EQ(op->Conta, 12);
    EXPECT_EQ(op->CentroCusto, 7);
    EXPECT_EQ(op->GTEstadual, 3);
    EXPECT_EQ(op->GTInterestadual, 4);
    EXPECT_EQ(op->CFOPEstadual, 1352);
    EXPECT_EQ(op->CFOPInterestadual, 2352);
    EXPECT_EQ(op->CFOPInterestadualNaoContribuinte, 2353);

    // Code 99 has no row: the call still returns an object, just an empty one.
    const auto nenhuma = TipoOpnf::CriaTipoOpnf(99);
    EXPECT_EQ(nenhuma->Status, "");
    EXPECT_EQ(nenhuma->Especie, "");
    EXPECT_FALSE(nenhuma->GeraConta);
    EXPECT_EQ(nenhuma->Conta, 0);
    EXPECT_EQ(nenhuma->CFOPInterestadualNaoContribuinte, 0);
}

TEST_F(TipoOpnfTest, TheRecordCutsEachTextToItsWidth)
{
    // Changed to P before loading, to show the record takes the emission type from the current
    // row.
    tdb.exec("update opnf set opnftipoemissaonf = 'P' where opnfcod = 31");
    TRegistroOperacao r;
    CarregaRegistroOperacao(31, r);
    const struct {
        const char *campo;
        QString valor;
        const char *esperado;
    } textos[] = {
        {"status", r.Status, "GC"},     {"tipo", r.TipoOperacao, "CF"},  {"especie", r.Especie, "NF"},
        {"rateio", r.Rateio, "G"},      {"natureza", r.Natureza, "E"},  {"emissao", r.TipoEmissao, "P"},
    };
    for (const auto &t : textos)
        EXPECT_EQ(t.valor, t.esperado) << t.campo;
    EXPECT_TRUE(r.GeraConta && r.UsaGT && r.ConsistePedido);
    EXPECT_FALSE(r.UsaCFOP || r.CalculaCusto || r.UsaPisCofins);
    EXPECT_EQ(r.Codigo, 31);
    EXPECT_EQ(r.CentroCusto, 7);
    EXPECT_EQ(r.CFOPInterestadualNaoContribuinte, 2353);
}

TEST(TipoOpnfOrdinal, EachOrdinalGivesItsCodeAndNoneAbove25)
{
    const struct {
        quint8 ordinal;
        const char *codigo;
    } casos[] = {{0, "BO"}, {10, "CF"}, {19, "CT"}, {25, "IC"}, {26, ""}, {255, ""}};
    // Ordinals 0 to 25 give two-letter codes; 26 and anything above give empty text.
    for (const auto &c : casos)
        EXPECT_EQ(TipoOpnfParaTexto(c.ordinal), c.codigo) << int(c.ordinal);
}

} // namespace
