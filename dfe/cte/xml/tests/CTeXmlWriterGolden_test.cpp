// Whole documents as the writer produces them today, across the layouts and
// the four models, compared with their golden files; each read back by the
// reader and written again gives the same text.

#include "dfe/core/tests/GoldenTeste.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TCTeXmlReader.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cte;

namespace {

QString escrever(TCTe &c)
{
    TCTeXmlWriter w(&c);
    w.GerarXml();
    return w.Document()->GetXml();
}

void tomadorTerceiro(TToma4 &t)
{
    t.toma = tmOutros;
    t.CNPJCPF = QStringLiteral("22333444000172");
    t.IE = QStringLiteral("116.593.234-118");
    t.xNome = QStringLiteral("TOMADORA DE SERVICOS LTDA");
    t.xFant = QStringLiteral("TOMADORA");
    t.fone = QStringLiteral("(11) 3333-4444");
    t.email = QStringLiteral("fiscal@tomadora.com.br");
    t.enderToma.xLgr = QStringLiteral("RUA DO TOMADOR");
    t.enderToma.nro = QStringLiteral("77");
    t.enderToma.xBairro = QStringLiteral("MOOCA");
    t.enderToma.cMun = 3550308;
    t.enderToma.xMun = QStringLiteral("SAO PAULO");
    t.enderToma.CEP = 3101000;
    t.enderToma.UF = QStringLiteral("SP");
}

TEST(CTeXmlWriterGolden, DocumentsOfEachLayoutAndModel)
{
    const std::pair<const char *, std::function<void(TCTe &)>> casos[] = {
        {"cte-200.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c, 57, 2.0);
             // The reader never reads forPag back: the round trip holds for
             // its first value only.
             c.ide.forPag = fpPago;
             c.ide.refCTE = QStringLiteral("CTe35240311222333000181570010000000991123456780");
         }},
        {"cte-300-toma4.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c, 57, 3.0);
             c.ide.indGlobalizado = indSim;
             c.emit_.IEST = QStringLiteral("123.456");
             tomadorTerceiro(c.ide.toma4);
         }},
        {"cte-400-contingencia.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c);
             c.ide.tpEmis = teFSDA;
             c.ide.dhCont = QDateTime(QDate(2024, 3, 15), QTime(9, 0));
             c.ide.xJust = QStringLiteral("FALHA NA COMUNICACAO COM A SEFAZ");
             c.ide.gCompraGov.tpEnteGov = teg2;
             c.ide.gCompraGov.pRedutor = 12.5;
             c.ide.gCompraGov.tpOperGov = tog1;
             c.ide.gCompraGov.refDFeAnt.New()->refDFeAnt = QStringLiteral("35240311222333000181570010000000991123456780");
         }},
        {"gtve-400.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c, 64);
             c.ide.tpCTe = tcGTVe;
             c.ide.tpServ = tsGTV;
             c.ide.dhSaidaOrig = QDateTime(QDate(2024, 3, 15), QTime(11, 0));
             c.ide.dhChegadaDest = QDateTime(QDate(2024, 3, 15), QTime(15, 30));
             tomadorTerceiro(c.ide.toma4);
             c.ide.toma4.enderToma.cPais = 1600;
         }},
        {"cteos-400.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c, 67);
             c.ide.tpServ = tsTranspPessoas;
             c.ide.indIEToma = ie2;
             c.ide.infPercurso.New()->UFPer = QStringLiteral("MG");
             c.ide.infPercurso.New()->UFPer = QStringLiteral("RJ");
             TToma &t = c.toma;
             t.CNPJCPF = QStringLiteral("22333444000172");
             t.IE = QStringLiteral("ISENTO");
             t.xNome = QStringLiteral("VIACAO DE TURISMO LTDA");
             t.enderToma.xLgr = QStringLiteral("AV BRASIL");
             t.enderToma.nro = QStringLiteral("1000");
             t.enderToma.xBairro = QStringLiteral("CENTRO");
             t.enderToma.cMun = 3106200;
             t.enderToma.xMun = QStringLiteral("BELO HORIZONTE");
             t.enderToma.CEP = 30110000;
             t.enderToma.UF = QStringLiteral("MG");
         }},
        {"ctesimp-400-homologacao.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c);
             c.ide.tpCTe = tcSimplificado;
             TToma &t = c.toma;
             t.toma = tmRemetente;
             t.indIEToma = ie1;
             t.CNPJCPF = QStringLiteral("22333444000172");
             t.IE = QStringLiteral("116593234118");
             t.xNome = QStringLiteral("REMETENTE LTDA");
             t.enderToma.xLgr = QStringLiteral("RUA A");
             t.enderToma.nro = QStringLiteral("1");
             t.enderToma.xBairro = QStringLiteral("CENTRO");
             t.enderToma.cMun = 3550308;
             t.enderToma.xMun = QStringLiteral("SAO PAULO");
             t.enderToma.CEP = 1001000;
             t.enderToma.UF = QStringLiteral("SP");
         }},
    };
    for (const auto &[nome, preencher] : casos) {
        TCTe c;
        preencher(c);
        const QString xml = escrever(c);
        kv::test::conferirArquivoGolden(
            kv::test::sourceDir() + QStringLiteral("/dfe/cte/xml/tests/fixtures/") + QLatin1StringView(nome), xml);

        TCTe lido;
        TCTeXmlReader leitor(&lido);
        leitor.Arquivo = xml;
        ASSERT_TRUE(leitor.LerXml()) << nome;
        EXPECT_EQ(escrever(lido), xml) << nome;
    }
}

} // namespace
