// The CT-e model filled from the database: the company as issuer, sender and
// dispatcher, the customer at its delivery address as recipient, receiver
// and taker, weights and volumes per invoice, the ICMS group by CST and the
// insurance; and the CT-e without a data row.

#include "ApoioCTeApp.h"

#include "dfe/cte/app/TServicoCTe.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TConhecimentos.h"

using namespace cteappteste;

namespace {

class PreenchimentoCTe : public CTeAppTest
{
protected:
    // Each test starts with CT-e 1 already numbered 101, series 1, status FT; an unnumbered CT-e
    // ('AA') has no data row to fill from, as the last test shows.
    PreenchimentoCTe()
    {
        tdb.exec("update cte set ctesta = 'FT', ctenum = 101, cteserie = '1' where ctecod = 1");
    }

    // PreencherCTe adds the filled CT-e to the end of the component's collection, so the last
    // item, at Count() - 1, is the one just filled.
    cte::TCTe &preenche()
    {
        servico.PreencherCTe(1);
        cte::TConhecimentos &c = servico.DMRURoCTe().RURoCTe1.Conhecimentos();
        return c[c.Count() - 1].CTe();
    }

    // Converts the raw fixed-point value, which has four decimal places, to two decimals. For
    // example, a raw 1500000 gives 1500000 / 10000 = 150.0, shown as "150.00".
    static QString d2(const kv::DecimalFixo &v) { return QString::number(double(v.bruto()) / 10000.0, 'f', 2); }

    // One service per test, so its collection keeps every CT-e filled during that test unless it
    // is cleared.
    TServicoCTe servico;
};

TEST_F(PreenchimentoCTe, EveryFillRuleReachesTheModel)
{
    cte::TCTe &c = preenche();
    // Each rule pairs a value read from the model with its expected text; the rule's name is
    // printed when the two differ.
    const struct {
        const char *regra;
        QString obtido, esperado;
    } regras[] = {
        {"ide cUF of the company's state", QString::number(c.ide.cUF), "35"},
        {"ide cCT is a code of the CT-e's own, kept with it", QString::number(c.ide.cCT),
         tdb.scalar("select ctecct from cte where ctecod = 1")},
        {"ide number and series", QStringLiteral("%1/%2").arg(c.ide.nCT).arg(c.ide.serie), "101/1"},
        {"ide CFOP", QString::number(c.ide.CFOP), "5353"},
        {"ide natOp from the operation", c.ide.natOp, "PRESTACAO DE SERVICO DE TRANSPORTE"},
        {"ide dhEmi at 00:00", c.ide.dhEmi.toString(Qt::ISODate), "2026-03-05T00:00:00"},
        {"ide start at the company", QStringLiteral("%1 %2 %3").arg(c.ide.cMunIni).arg(c.ide.xMunIni, c.ide.UFIni),
         "3550308 SAO PAULO SP"},
        {"ide end at the delivery municipality",
         QStringLiteral("%1 %2 %3").arg(c.ide.cMunFim).arg(c.ide.xMunFim, c.ide.UFFim), "3304557 RIO DE JANEIRO RJ"},
        {"ide codes", QStringLiteral("%1 %2 %3 %4 %5").arg(int(c.ide.forPag)).arg(int(c.ide.retira))
                          .arg(int(c.ide.toma3.toma)).arg(int(c.ide.tpCTe)).arg(c.ide.verProc),
         "1 1 3 0 4.0"},
        {"issuer name with its quote", c.emit_.xNome, "Transportes D'Avila Ltda"},
        {"issuer IE digits", c.emit_.IE, "110042490114"},
        {"issuer tax regime of the company", cte::CRTCTeToStr(c.emit_.CRT), "3"},
        {"issuer number cut to digits", c.emit_.enderEmit.nro, "12"},
        {"issuer CEP digits", QString::number(c.emit_.enderEmit.CEP), "1310100"},
        {"sender is the company", c.rem.xNome + u'|' + c.rem.CNPJCPF + u'|' + c.rem.IE,
         "Transportes D'Avila Ltda|11222333000181|110.042.490.114"},
        {"sender country", QString::number(c.rem.enderReme.cPais) + c.rem.enderReme.xPais, "1058BRASIL"},
        {"dispatcher IE digits", c.exped.IE, "110042490114"},
        {"recipient name with its quote", c.dest.xNome, "Cliente O'Brien"},
        {"recipient at the delivery address", c.dest.enderDest.xLgr + u'|' + c.dest.enderDest.xBairro,
         "Av. Entrega|Porto"},
        {"recipient number always 0", c.dest.enderDest.nro, "0"},
        {"recipient CEP", QString::number(c.dest.enderDest.CEP), "20090003"},
        {"recipient CPF without registration is ISENTO", c.dest.IE, "ISENTO"},
        {"receiver is the recipient", c.receb.xNome + u'|' + c.receb.IE + u'|' + c.receb.fone,
         "Cliente O'Brien|ISENTO|2122223333"},
        {"service value", d2(c.vPrest.vTPrest) + u'|' + d2(c.vPrest.vRec), "150.00|150.00"},
        {"ICMS20", QStringLiteral("%1|%2|%3|%4").arg(d2(c.imp.ICMS.ICMS20.pRedBC), d2(c.imp.ICMS.ICMS20.vBC),
                                                     d2(c.imp.ICMS.ICMS20.pICMS), d2(c.imp.ICMS.ICMS20.vICMS)),
         "10.00|135.00|12.00|16.20"},
        {"ICMS CST", QString::number(int(c.imp.ICMS.SituTrib)), QString::number(int(cst20))},
        {"cargo value and main product", d2(c.infCTeNorm.infCarga.vCarga) + u'|' + c.infCTeNorm.infCarga.proPred,
         "2000.00|ARROZ"},
        // 2 x 1.255 -> 2.51 plus 4 x 2.5 for the invoice without weight;
        // 12.345 -> 12.35 for the other.
        {"gross weight per invoice", d2(c.infCTeNorm.infCarga.infQ[0]->qCarga), "24.86"},
        {"weight unit", QString::number(int(c.infCTeNorm.infCarga.infQ[0]->cUnid)) + c.infCTeNorm.infCarga.infQ[0]->tpMed,
         QString::number(int(umKG)) + "PESO BRUTO"},
        // 3 volumes, and 1 for the invoice without any.
        {"volumes", d2(c.infCTeNorm.infCarga.infQ[1]->qCarga) + c.infCTeNorm.infCarga.infQ[1]->tpMed, "4.00VOLUME"},
        {"insurance", QString::number(int(c.infCTeNorm.seg[0]->respSeg)) + c.infCTeNorm.seg[0]->xSeg,
         "4Seguradora Boa"},
        {"road", c.infCTeNorm.rodo.RNTRC + c.infCTeNorm.rodo.dPrev.toString(Qt::ISODate), "000000002026-03-06T00:00:00"},
        {"one NF-e key per invoice",
         QStringLiteral("%1:%2,%3").arg(c.infCTeNorm.infDoc.infNFe.Count()).arg(c.infCTeNorm.infDoc.infNFe[0]->chave,
                                                                            c.infCTeNorm.infDoc.infNFe[1]->chave),
         QStringLiteral("2:%1,%2").arg(Chave1, Chave2)},
    };
    for (const auto &r : regras)
        EXPECT_EQ(r.obtido, r.esperado) << r.regra;
    // Neither the CT-e's number nor a code the authority refuses.
    EXPECT_TRUE(kv::codigoNumericoAceito(c.ide.cCT, 101)) << c.ide.cCT;
    // Exactly two quantity entries, weight first and volumes second, however many invoices there
    // are.
    EXPECT_EQ(c.infCTeNorm.infCarga.infQ.Count(), 2);
    EXPECT_EQ(c.infCTeNorm.seg.Count(), 1);
}

TEST_F(PreenchimentoCTe, ACNPJWithoutRegistrationKeepsAnEmptyIEAndAnEmptyNumberIsZero)
{
    // Partner 21 is a CNPJ with no state registration, and insurer code 0 leaves the insurance
    // name empty.
    tdb.exec("update cte set ctedestparcod = 21, ctesegparcod = 0 where ctecod = 1");
    // 'S/N' has no digits, so the company's number, used for both the issuer and the sender,
    // becomes "0".
    tdb.exec("update par set par_end_numero = 'S/N' where parcod = 10");
    cte::TCTe &c = preenche();
    EXPECT_EQ(c.dest.CNPJCPF, "99888777000166");
    // Unlike a CPF, which becomes "ISENTO", a CNPJ without registration keeps an empty IE for both
    // the recipient and the receiver.
    EXPECT_EQ(c.dest.IE, "");
    EXPECT_EQ(c.receb.IE, "");
    // The CEP comes from partner 21's delivery address, so it differs from the 20090003 of the
    // main test.
    EXPECT_EQ(c.dest.enderDest.CEP, 20230010);
    EXPECT_EQ(c.emit_.enderEmit.nro, "0");
    EXPECT_EQ(c.rem.enderReme.nro, "0");
    EXPECT_EQ(c.infCTeNorm.seg[0]->xSeg, "");
}

TEST_F(PreenchimentoCTe, CSTAndInsuranceRulesAndTheirRefusals)
{
    const struct {
        const char *caso;
        int cst;
        int responsavel;
        QString mensagem;
    } casos[] = {
        {"CST 41 fills ICMS45", 41, 0, {}},
        {"CST 90 sets only the choice", 90, 5, {}},
        {"CST 0 is no CST", 0, 1, QStringLiteral("Não foi possível obter a CST com o valor: 0")},
        {"unknown responsible", 40, 6,
         QStringLiteral("Não foi possível obter o Responsável pelo segudo com o valor : 6")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // The update has no where clause and changes every CT-e in the table; the fixture holds
        // only CT-e 1.
        tdb.exec(QStringLiteral("update cte set ctecstcod = %1, cterespseguro = %2").arg(c.cst).arg(c.responsavel));
        // The collection is cleared before each case, so after a failure the count of 1 refers to
        // this case's CT-e alone.
        servico.DMRURoCTe().RURoCTe1.Conhecimentos().Clear();
        try {
            cte::TCTe &m = preenche();
            EXPECT_TRUE(c.mensagem.isEmpty());
            // CST 41 fills the ICMS45 group, while every other CST leaves its CST at cstVazio; CST
            // 90 only sets the tax situation.
            EXPECT_EQ(dfCSTICMSToStr(m.imp.ICMS.SituTrib), QString::number(c.cst));
            EXPECT_EQ(m.imp.ICMS.ICMS45.CST, c.cst == 41 ? cst41 : cstVazio);
            // The responsible code is stored as its number, so 5 reads back as 5.
            EXPECT_EQ(int(m.infCTeNorm.seg[0]->respSeg), c.responsavel);
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.mensagem);
            // The partly filled CT-e stays in the collection.
            EXPECT_EQ(servico.DMRURoCTe().RURoCTe1.Conhecimentos().Count(), 1);
        }
    }
}

TEST_F(PreenchimentoCTe, ACTeWithoutDataRowIsReportedAndNotAdded)
{
    const struct {
        const char *caso;
        const char *sql;
    } casos[] = {
        {"not numbered", "update cte set ctesta = 'AA'"},
        {"another company's CT-e", "update cte set cteempparcod = 11"},
        {"customer without delivery register", "delete from cli where cliparcod = 20"},
        {"no linked invoice", "update nf set nfctecod = 0"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec(c.sql);
        try {
            servico.PreencherCTe(1);
            ADD_FAILURE() << "filled";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), "Não foi possível encontrar dados para o CT-e Código: 1");
        }
        // A CT-e with no data row is never added to the collection, unlike a refused CST or
        // insurance code.
        EXPECT_EQ(servico.DMRURoCTe().RURoCTe1.Conhecimentos().Count(), 0);
        // Restores every condition the cases break, and re-inserts the delivery register only if
        // it is missing. Each case therefore starts from a complete row and tests only its own
        // gap.
        tdb.exec("update cte set ctesta = 'FT', cteempparcod = 10; update nf set nfctecod = 1;"
                 "insert into cli (cliparcod, cliruaent, clibaient, clicepent, clifoneent, climuncodent) "
                 "select 20, 'Av. Entrega', 'Porto', '20090-003', '2122223333', 3304557 "
                 "where not exists (select 1 from cli where cliparcod = 20)");
    }
}

} // namespace
