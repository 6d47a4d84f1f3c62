// The CT-e codes: the table converters that raise and the paired-list
// converters that report through their flag, versions, models, schemas,
// service layouts, and the CT-e event codes read through the core's generic
// event reading once registered.

#include "dfe/cte/ConversaoCTe.h"

#include "dfe/core/ConversaoDFe.h"
#include "platform/util/ERURoException.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

using namespace cte;

namespace {

// "ok <ordinal>" or "desconhecido <ordinal>" for a paired-list reader.
template <typename E>
QString lido(E (*ler)(bool &, const QString &), const char *codigo)
{
    // ok starts true, so "desconhecido" appears only when the reader itself clears the flag; a
    // reader that never touches ok on an unknown code would show as "ok".
    bool ok = true;
    const E v = ler(ok, QString::fromUtf8(codigo));
    // The ordinal is the enumerator's int value, so an unknown code and the first enumerator
    // differ only in the flag text: an unknown tpServ gives "desconhecido 0", while the first
    // value read normally would give "ok 0".
    return QStringLiteral("%1 %2").arg(ok ? QStringLiteral("ok") : QStringLiteral("desconhecido")).arg(int(v));
}

// "ok <ordinal>", or the message raised, for a table reader.
template <typename E>
QString lidoEstrito(E (*ler)(const QString &), const char *codigo)
{
    // Only ERURoException is turned into text; any other exception escapes the lambda and fails
    // the test instead of being compared.
    try {
        return QStringLiteral("ok %1").arg(int(ler(QString::fromUtf8(codigo))));
    } catch (const ERURoException &e) {
        return e.message();
    }
}

// One row of the conversion table: a label shown by SCOPED_TRACE on failure, a deferred call that
// produces the text to compare, and the expected UTF-8 text.
struct CasoConversao
{
    const char *descricao;
    // std::function lets reader rows, writer rows and multi-step rows with their own locals share
    // one array and one loop.
    std::function<QString()> executar;
    const char *esperado;
};

TEST(ConversaoCTe, CodesConvertByTheirFamilysRule)
{
    // The rows show that codes are not a dense 1..N range. tpServ "9" reads as ordinal 8 while "5"
    // is unknown, and tpDocAnt "99" is ordinal 14 while "14" is unknown. Lower-case "l" and "t"
    // are accepted by the direc and tpPropVeic readers. Writers given an ordinal past their table
    // or list return an empty string rather than raising.
    const CasoConversao casos[] = {
        // The table family raises, naming its type and the text.
        {"classDuto vazio é o primeiro", [] { return lidoEstrito(StrToclassDuto, ""); }, "ok 0"},
        {"classDuto desconhecido", [] { return lidoEstrito(StrToclassDuto, "4"); },
         "Valor string inválido para TclassDuto: 4"},
        {"tpContratacao desconhecido", [] { return lidoEstrito(StrTotpContratacao, "1 "); },
         "Valor string inválido para TtpContratacao: 1 "},
        {"modelo de NF sem zero", [] { return lidoEstrito(StrToModeloNF, "4"); },
         "Valor string inválido para TpcteModeloNF: 4"},
        {"modelo de NF do produtor", [] { return lidoEstrito(StrToModeloNF, "04"); }, "ok 1"},
        {"classDuto escrito", [] { return classDutoToStr(cdOleoduto); }, "3"},
        {"tabela fora da enumeração", [] { return ModeloNFToStr(static_cast<TpcteModeloNF>(7)); }, ""},
        // The paired-list family: unknown is the flag and the first value.
        {"tpServ 5 não existe", [] { return lido(StrTotpServ, "5"); }, "desconhecido 0"},
        {"tpServ 9 é o nono", [] { return lido(StrTotpServ, "9"); }, "ok 8"},
        {"tpServ pessoas", [] { return tpServToStr(tsTranspPessoas); }, "6"},
        {"tpPer -1 é o sexto", [] { return lido(StrTotpPer, "-1"); }, "ok 5"},
        {"tpPer nenhum escrito", [] { return tpPerToStr(tdNaoInformado); }, "-1"},
        {"tpHor -1 é o sexto", [] { return lido(StrTotpHor, "-1"); }, "ok 5"},
        {"cInfManu 01", [] { return cInfManuToStr(cim01); }, "01"},
        {"cInfManu décimo", [] { return cInfManuToStr(cim10); }, "10"},
        {"cInfManu outro", [] { return cInfManuToStr(cim99); }, "99"},
        {"cInfManu 10 lido", [] { return lido(StrTocInfManu, "10"); }, "ok 9"},
        {"cInfManu sem zero", [] { return lido(StrTocInfManu, "1"); }, "desconhecido 0"},
        {"direc minúsculo", [] { return lido(StrTodirec, "l"); }, "ok 1"},
        {"tpProp do veículo minúsculo", [] { return lido(StrTotpPropVeic, "t"); }, "ok 1"},
        {"CRT vazio é não informado", [] { return lido(StrToCRTCTe, ""); }, "ok 0"},
        {"CRT não informado escrito", [] { return CRTCTeToStr(crtNenhum); }, ""},
        {"tpFretamento vazio", [] { return lido(StrTotpFretamento, ""); }, "ok 0"},
        {"tpDocAnt 99 é o último", [] { return lido(StrTotpDocAnt, "99"); }, "ok 14"},
        {"tpDocAnt 14 não existe", [] { return lido(StrTotpDocAnt, "14"); }, "desconhecido 0"},
        {"forPag só escrito", [] { return forPagToStr(fpOutros); }, "2"},
        {"lista fora da enumeração", [] { return tpCTeToStr(static_cast<TtpCTe>(9)); }, ""},
        // Models: "57" is both CT-e kinds when written, the CT-e when read.
        {"modelo simplificado escrito", [] { return ModeloCTeToStr(moCTeSimp); }, "57"},
        {"modelo 57 lido", [] { return lido(StrToModeloCTe, "57"); }, "ok 0"},
        {"modelo 67 lido", [] { return lido(StrToModeloCTe, "67"); }, "ok 2"},
        {"modelo desconhecido", [] { return lido(StrToModeloCTe, "55"); }, "desconhecido 0"},
        {"prefixo do simplificado", [] { return ModeloCTeToPrefixo(moCTeSimp); }, "CTeSimp"},
        // Versions.
        {"versão 4.00", [] { return VersaoCTeToStr(ve400); }, "4.00"},
        {"versão lida", [] { return lido(StrToVersaoCTe, "3.00"); }, "ok 1"},
        {"versão sem casas", [] { return lido(StrToVersaoCTe, "4.0"); }, "desconhecido 0"},
        {"versão 3.5 não listada", [] { bool ok = true; const TVersaoCTe v = DblToVersaoCTe(ok, 3.5);
             // ok prints as 0 or 1 here, so "0 0" means the reader cleared the flag and fell back
             // to the first version, because 3.5 is not among the listed versions.
             return QStringLiteral("%1 %2").arg(ok).arg(int(v)); }, "0 0"},
        {"versão 4.0 listada", [] { bool ok = false; const TVersaoCTe v = DblToVersaoCTe(ok, 4.0);
             // ok starts false this time, so the "1" proves the reader set it; 4.0 gives ordinal
             // 2, the same version that VersaoCTeToStr writes as "4.00".
             return QStringLiteral("%1 %2").arg(ok).arg(int(v)); }, "1 2"},
        {"versão como número", [] { return QString::number(VersaoCTeToDbl(ve300)); }, "3"},
        {"modal da 3.00", [] { return VersaoModalCTe(ve300, mdAereo); }, "3.00"},
        {"modal da 2.00", [] { return VersaoModalCTe(ve200, mdDutoviario); }, "2.00"},
        {"modal além do sexto", [] { return VersaoModalCTe(ve400, static_cast<TModal>(6)); }, ""},
        // Schemas and service layouts.
        {"schema de carta de correção", [] { return SchemaCTeToStr(schevCCeCTe); }, "evCCeCTe"},
        {"schema do recibo", [] { return SchemaCTeToStr(schconsReciCTe); }, "consReciCTe"},
        {"layout 13 sem nome", [] { return LayoutServicoCTeToStr(static_cast<TLayoutServicoCTe>(13)); }, ""},
        {"layout 14 sem nome", [] { return LayoutServicoCTeToStr(static_cast<TLayoutServicoCTe>(14)); }, ""},
        {"layout 15", [] { return LayoutServicoCTeToStr(static_cast<TLayoutServicoCTe>(15)); }, "CTeRecepcaoSimp"},
        {"schema do layout 13",
         [] { return SchemaCTeToStr(LayoutServicoCTeToSchema(static_cast<TLayoutServicoCTe>(13))); }, "Erro"},
        {"schema do layout 14",
         [] { return SchemaCTeToStr(LayoutServicoCTeToSchema(static_cast<TLayoutServicoCTe>(14))); }, "Erro"},
        {"schema da recepção síncrona", [] { return SchemaCTeToStr(LayoutServicoCTeToSchema(LayCTeRecepcaoSinc)); },
         "CTe"},
        {"schema do evento AN", [] { return SchemaCTeToStr(LayoutServicoCTeToSchema(LayCTeRecepcaoEventoAN)); },
         "EventoCTe"},
        {"layout lido sem caixa", [] { return lido(StrToLayoutServicoCTe, "ctestatusservico"); }, "ok 5"},
        {"layout desconhecido", [] { return lido(StrToLayoutServicoCTe, "CTeURLQRCode"); }, "desconhecido 0"},
        // Event codes.
        {"evento de cancelamento", [] { bool ok = false; const TdfTpEvento t = StrToTipoEventoCTe(ok, QStringLiteral("110111"));
             // The result is compared with teCancelamento instead of being printed as an int, so
             // the row does not depend on that enumerator's position in the core's TdfTpEvento.
             return QStringLiteral("%1 %2").arg(ok).arg(t == teCancelamento); }, "1 1"},
        {"evento desconhecido", [] { return lido(StrToTipoEventoCTe, "999999"); }, "desconhecido 0"},
        {"evento não mapeado conhecido", [] { return lido(StrToTipoEventoCTe, "-99999"); }, "ok 0"},
    };
    // EXPECT_EQ does not stop the loop, so every row runs and a single run reports all the rows
    // that fail.
    for (const CasoConversao &c : casos) {
        // The trace is scoped to this iteration, so each failure message names its own row's
        // description.
        SCOPED_TRACE(c.descricao);
        EXPECT_EQ(c.executar(), QString::fromUtf8(c.esperado));
    }
}

TEST(ConversaoCTe, TheModalVersionOfLayout400IsTheSameForEveryModal)
{
    // Unlike the 3.00 and 2.00 rows in the table, this checks the 4.00 layout across all six named
    // modals; each must give the same "4.00" text.
    for (const TModal m : {mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal})
        EXPECT_EQ(VersaoModalCTe(ve400, m), QStringLiteral("4.00")) << int(m);
}

// Each value of a paired list is written with a code that reads back as
// that value: a list that lost or doubled an entry fails here.
template <typename E>
void conferirIdaEVolta(const char *nome, QString (*escrever)(E), E (*ler)(bool &, const QString &), int valores,
                       std::initializer_list<int> semVolta = {})
{
    // Ordinals run from 0 to valores - 1, so callers pass their last enumerator plus one; an
    // enumerator declared after the one passed is never exercised.
    for (int i = 0; i < valores; ++i) {
        const E v = static_cast<E>(i);
        const QString codigo = escrever(v);
        bool ok = false;
        const E volta = ler(ok, codigo);
        // Ordinals in semVolta must still be written with a code that the reader accepts, but the
        // value that code reads back as is not compared.
        const bool esperaVolta = std::find(semVolta.begin(), semVolta.end(), i) == semVolta.end();
        // The flag is checked for every ordinal, including those written as an empty code:
        // crtNenhum is written "" and, as the table shows, "" reads as "ok 0".
        EXPECT_TRUE(ok) << nome << " " << i << " \"" << codigo.toStdString() << "\"";
        if (esperaVolta) {
            // A list that lost an entry shifts the positions of the codes after it, so the value
            // read back no longer equals i.
            EXPECT_EQ(int(volta), i) << nome << " \"" << codigo.toStdString() << "\"";
        }
    }
}

TEST(ConversaoCTe, EveryPairedValueReadsBackFromItsCode)
{
    // Each bound is the last enumerator plus one: ve400 + 1 covers the three versions whose
    // ordinals the table shows as 0 to 2 (3.00 is 1, 4.00 is 2).
    conferirIdaEVolta("TtpCTe", tpCTeToStr, StrTotpCTe, tcSubstSimplificado + 1);
    conferirIdaEVolta("TtpServ", tpServToStr, StrTotpServ, tsGTV + 1);
    conferirIdaEVolta("Tretira", retiraToStr, StrToretira, rtNao + 1);
    conferirIdaEVolta("Ttoma", tomaToStr, StrTotoma, tmOutros + 1);
    conferirIdaEVolta("TtpPer", tpPerToStr, StrTotpPer, tdNaoInformado + 1);
    conferirIdaEVolta("TtpHor", tpHorToStr, StrTotpHor, thNaoInformado + 1);
    conferirIdaEVolta("TCRTCTe", CRTCTeToStr, StrToCRTCTe, crtMEI + 1);
    conferirIdaEVolta("TtpDocOutros", tpDocOutrosToStr, StrTotpDocOutros, tdOutros + 1);
    conferirIdaEVolta("TtpDocAnt", tpDocAntToStr, StrTotpDocAnt, daOutros + 1);
    conferirIdaEVolta("TrespSeg", respSegToStr, StrTorespSeg, rsTomadorServico + 1);
    conferirIdaEVolta("Tlota", lotaToStr, StrTolota, ltSim + 1);
    conferirIdaEVolta("TtpPropVeic", tpPropVeicToStr, StrTotpPropVeic, tpTerceiro + 1);
    conferirIdaEVolta("TtpVeic", tpVeicToStr, StrTotpVeic, tvReboque + 1);
    conferirIdaEVolta("TtpFretamento", tpFretamentoToStr, StrTotpFretamento, tfContinuo + 1);
    conferirIdaEVolta("TcInfManu", cInfManuToStr, StrTocInfManu, cim99 + 1);
    conferirIdaEVolta("TuniAP", uniAPToStr, StrTouniAP, uaUnidades + 1);
    conferirIdaEVolta("Tdirec", direcToStr, StrTodirec, drOeste + 1);
    conferirIdaEVolta("TtpTraf", tpTrafToStr, StrTotpTraf, ttRodoviario + 1);
    conferirIdaEVolta("TrespFat", respFatToStr, StrTorespFat, rfFerroviaDestino + 1);
    conferirIdaEVolta("TindNegociavel", indNegociavelToStr, StrToindNegociavel, inNegociavel + 1);
    conferirIdaEVolta("TtpEspecie", tpEspecieToStr, StrTotpEspecie, teOutros + 1);
    conferirIdaEVolta("TtpNumerario", tpNumerarioToStr, StrTotpNumerario, tnEstrangeiro + 1);
    conferirIdaEVolta("TtpComp", tpCompToStr, StrTotpComp, tcOutros + 1);
    conferirIdaEVolta("TtpPrest", tpPrestToStr, StrTotpPrest, tpParcial + 1);
    conferirIdaEVolta("TtpMotivo", tpMotivoToStr, StrTotpMotivo, tmoOutros + 1);
    conferirIdaEVolta("TVersaoCTe", VersaoCTeToStr, StrToVersaoCTe, ve400 + 1);
    // The simplified CT-e is written "57", which reads as the CT-e.
    conferirIdaEVolta("TModeloCTe", ModeloCTeToStr, StrToModeloCTe, moCTeSimp + 1, {moCTeSimp});
    // Only these three layouts are round-tripped. The table shows ordinals 13 and 14 written as
    // empty, so looping over the whole enumeration would fail on them.
    for (const TLayoutServicoCTe l : {LayCTeRecepcao, LayCTeRecepcaoGTVe, LayCTeRecepcaoSimp}) {
        bool ok = false;
        EXPECT_EQ(StrToLayoutServicoCTe(ok, LayoutServicoCTeToStr(l)), l);
        EXPECT_TRUE(ok);
    }
}

// Every CT-e event code reads as the DFe event type that the core writes
// with that same code.
TEST(ConversaoCTe, EachEventCodeIsTheCodeOfItsEventType)
{
    // "-99999" is included; the table shows the direct reader takes it as known with ordinal 0.
    for (const char *codigo : {"-99999", "110110", "110111", "110113", "110160", "110170", "110180", "110181",
                               "610110", "310610", "310611", "610111", "110190", "110191", "510630", "310620",
                               "110300", "110301"}) {
        bool ok = false;
        // Latin-1 is enough because every code here is plain ASCII digits or a minus sign.
        const TdfTpEvento tipo = StrToTipoEventoCTe(ok, QString::fromLatin1(codigo));
        EXPECT_TRUE(ok) << codigo;
        // Both of the core's writers must reproduce the code, so the CT-e reading table and the
        // core's writing tables agree on every code in the list.
        EXPECT_EQ(TipoEventoToStr(tipo), QString::fromLatin1(codigo));
        EXPECT_EQ(dfTpEventoToStr(tipo), QString::fromLatin1(codigo));
    }
}

// A stand-in for the NF-e's reader, which this library does not link: it
// only has to be told apart from the CT-e's.
TdfTpEvento leitorNFeSubstituto(bool &ok, const QString &)
{
    // It always succeeds, and teManifDestCiencia differs from what the CT-e table gives for
    // "110111", so any lookup routed here is visible in the result.
    ok = true;
    return teManifDestCiencia;
}

TEST(ConversaoCTe, TheRegisteredReaderServesTheGenericEventReadingOfCTe)
{
    // The NF-e kind is registered first, so the checks at the end show that registering the CT-e
    // readers leaves an earlier kind in place.
    RegisterStrToTpEventoDFe(leitorNFeSubstituto, QStringLiteral("NFe"));
    // After this call, StrToTpEventoDFe with the kind "CTe" answers from the CT-e codes, as the
    // next two checks require.
    kv::registrarConversoresCTe();

    const auto lerCTe = [](const char *codigo) {
        bool ok = false;
        // This goes through the core's generic reader, selected by kind name, not through
        // StrToTipoEventoCTe directly.
        const TdfTpEvento tipo = StrToTpEventoDFe(ok, QString::fromLatin1(codigo), QStringLiteral("CTe"));
        return std::pair{ok, tipo};
    };
    EXPECT_EQ(lerCTe("110111"), (std::pair{true, teCancelamento}));
    // An unknown code through the generic path clears ok and yields teNaoMapeado.
    EXPECT_EQ(lerCTe("999999"), (std::pair{false, teNaoMapeado}));

    // A second call, or another reader offered under the same kind, keeps
    // the first registration; the NF-e's stays its own.
    kv::registrarConversoresCTe();
    // "CTE" differs from "CTe" only in letter case; the check that follows still gets
    // teCancelamento, so kinds are matched without regard to case. Had this call replaced the
    // reader, the result would be teManifDestCiencia.
    RegisterStrToTpEventoDFe(leitorNFeSubstituto, QStringLiteral("CTE"));
    EXPECT_EQ(lerCTe("110111"), (std::pair{true, teCancelamento}));
    bool ok = false;
    // The NF-e kind still answers from its own reader even for a CT-e code.
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("110111"), QStringLiteral("NFe")), teManifDestCiencia);
    EXPECT_TRUE(ok);
}

} // namespace
