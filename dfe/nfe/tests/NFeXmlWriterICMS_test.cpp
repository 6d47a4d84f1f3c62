// The ICMS group chosen by regime, situation, layout and values.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "ApoioNFeTeste.h"
#include "dfe/nfe/TNFe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// Each row gives a layout version, a tax regime, a function that edits the note and its one item's
// ICMS, the exact ICMS element expected inside imposto, and at most one alert text; an empty alert
// means the writer's alert list must come out empty.
struct CasoICMS
{
    const char *nome;
    double versao;
    TdfCRT crt;
    // The function receives the whole note as well as the ICMS, so a row can change ide fields
    // such as cUF, tpAmb or indFinal before the XML is written.
    void (*preparar)(TNFe &, TICMS &);
    const char *esperado;
    const char *alerta = ""; // the one alert expected, or none
};

// The rows pair neighbouring cases that differ in one input, such as layout, state, environment or
// a single value, so that each pair isolates what that input changes in the written group.
const CasoICMS casosICMS[] = {
    {"00 com FCP sem base do FCP", 4.00, crtRegimeNormal,
     [](TNFe &, TICMS &i) {
         i.CST = cst00;
         // pFCP and vFCP are set without vBCFCP; for CST 00 in 4.00 the expected group writes both
         // FCP fields with no vBCFCP and raises no alert.
         i.pFCP = d("2");
         i.vFCP = d("2");
     },
     "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.0000</pICMS>"
     "<vICMS>18.00</vICMS><pFCP>2.0000</pFCP><vFCP>2.00</vFCP></ICMS00></ICMS>"},
    {"10 sem partilha deixa pRedBC, pBCOp e UFST de fora", 4.00, crtRegimeNormal,
     [](TNFe &, TICMS &i) {
         i.CST = cst10;
         // pRedBC is set to 10, yet the expected ICMS10 carries no pRedBC; without partilha, pBCOp
         // and UFST are left out as well.
         i.pRedBC = d("10");
         i.modBCST = dbisMargemValorAgregado;
         i.vBCST = d("140");
         i.pICMSST = d("18");
         i.vICMSST = d("7.2");
     },
     "<ICMS><ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.0000</pICMS>"
     "<vICMS>18.00</vICMS><modBCST>4</modBCST><vBCST>140.00</vBCST><pICMSST>18.0000</pICMSST>"
     "<vICMSST>7.20</vICMSST></ICMS10></ICMS>"},
    {"10part escreve pRedBC com duas casas e a partilha obrigatória", 4.00, crtRegimeNormal,
     [](TNFe &, TICMS &i) {
         // The partilha variant is written as ICMSPart with CST 10, and pRedBC has two decimals
         // (10.00). pBCOp and UFST are always present, so an empty UFST is written as an empty
         // element and gets the single "Nenhum valor informado" alert.
         i.CST = cstPart10;
         i.pRedBC = d("10");
         i.modBCST = dbisMargemValorAgregado;
     },
     "<ICMS><ICMSPart><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>100.00</vBC><pRedBC>10.00</pRedBC>"
     "<pICMS>18.0000</pICMS><vICMS>18.00</vICMS><modBCST>4</modBCST><vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST>"
     "<vICMSST>0.00</vICMSST><pBCOp>0.0000</pBCOp><UFST></UFST></ICMSPart></ICMS>",
     "TAG:%TAGNIVEL% ID:N24/UFST(UF para qual é devido o ICMS ST) - Nenhum valor informado."},
    {"20 em 3.00 não escreve desoneração", 3.00, crtRegimeNormal,
     [](TNFe &, TICMS &i) {
         // In layout 3.00 the rates take two decimals (18.00). CST 20 drops vICMSDeson and
         // motDesICMS even though both are set; the CST 70 row below keeps them.
         i.CST = cst20;
         i.vICMSDeson = d("5");
         i.motDesICMS = mdiOutros;
     },
     "<ICMS><ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>0.00</pRedBC><vBC>100.00</vBC>"
     "<pICMS>18.00</pICMS><vICMS>18.00</vICMS></ICMS20></ICMS>"},
    {"70 em 3.00 escreve desoneração", 3.00, crtRegimeNormal,
     [](TNFe &, TICMS &i) {
         // CST 70 in 3.00 writes the full ST block with zeros, with modBCST 0 because it is never
         // set, then the desoneração pair with mdiOutros written as 9.
         i.CST = cst70;
         i.vICMSDeson = d("5");
         i.motDesICMS = mdiOutros;
     },
     "<ICMS><ICMS70><orig>0</orig><CST>70</CST><modBC>3</modBC><pRedBC>0.00</pRedBC><vBC>100.00</vBC>"
     "<pICMS>18.00</pICMS><vICMS>18.00</vICMS><modBCST>0</modBCST><vBCST>0.00</vBCST><pICMSST>0.00</pICMSST>"
     "<vICMSST>0.00</vICMSST><vICMSDeson>5.00</vICMSDeson><motDesICMS>9</motDesICMS></ICMS70></ICMS>"},
    {"20part sem grupo próprio, desoneração só em 4.00", 4.00, crtRegimeNormal,
     [](TNFe &, TICMS &i) {
         // cstPart20 has no group suffix, so a bare ICMS element is nested inside ICMS and an N12
         // "not accepted" alert follows. In 4.00 the desoneração is still written, including
         // indDeduzDeson 1.
         i.CST = cstPart20;
         i.vICMSDeson = d("5");
         i.motDesICMS = mdiOutros;
         i.indDeduzDeson = indExSim;
     },
     "<ICMS><ICMS><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>0.0000</pRedBC><vBC>100.00</vBC>"
     "<pICMS>18.0000</pICMS><vICMS>18.00</vICMS><vICMSDeson>5.00</vICMSDeson><motDesICMS>9</motDesICMS>"
     "<indDeduzDeson>1</indDeduzDeson></ICMS></ICMS>",
     "TAG:%TAGNIVEL% ID:N12/ICMS(Grupo do ICMS da situação tributária) - Não aceito pelo schema da NF-e."},
    {"41 antes de 3.10 com ICMS e motivo de uma posição", 3.00, crtRegimeNormal,
     [](TNFe &, TICMS &i) {
         // Before 3.10, CST 41 goes into ICMS40 and carries vICMS, not vICMSDeson, next to a
         // one-digit motive (mdiOutros is 9).
         i.CST = cst41;
         i.vICMS = d("5");
         i.motDesICMS = mdiOutros;
     },
     "<ICMS><ICMS40><orig>0</orig><CST>41</CST><vICMS>5.00</vICMS><motDesICMS>9</motDesICMS></ICMS40></ICMS>"},
    {"40 em 4.00 com desoneração", 4.00, crtRegimeNormal,
     [](TNFe &, TICMS &i) {
         // In 4.00 the same group writes vICMSDeson. mdiSolicitadoFisco becomes the two-digit 90,
         // and indExNao becomes 0.
         i.CST = cst40;
         i.vICMSDeson = d("5");
         i.motDesICMS = mdiSolicitadoFisco;
         i.indDeduzDeson = indExNao;
     },
     "<ICMS><ICMS40><orig>0</orig><CST>40</CST><vICMSDeson>5.00</vICMSDeson><motDesICMS>90</motDesICMS>"
     "<indDeduzDeson>0</indDeduzDeson></ICMS40></ICMS>"},
    {"51 em SP escreve os zeros", 4.00, crtRegimeNormal,
     [](TNFe &, TICMS &i) {
         // A default DecimalFixo clears the base, rate and value that the loop restored. With the
         // state that preencherBase sets, the zeros are still written, along with vICMSOp, pDif
         // and vICMSDif.
         i.CST = cst51;
         i.vBC = i.pICMS = i.vICMS = kv::DecimalFixo();
     },
     "<ICMS><ICMS51><orig>0</orig><CST>51</CST><modBC>3</modBC><pRedBC>0.0000</pRedBC><vBC>0.00</vBC>"
     "<pICMS>0.0000</pICMS><vICMSOp>0.00</vICMSOp><pDif>0.0000</pDif><vICMSDif>0.00</vICMSDif>"
     "<vICMS>0.00</vICMS></ICMS51></ICMS>"},
    {"51 em MG deixa os zeros de fora", 4.00, crtRegimeNormal,
     [](TNFe &n, TICMS &i) {
         // Changing cUF to 31 is the only difference from the row above, and it cuts ICMS51 off
         // right after modBC.
         n.ide.cUF = 31;
         i.CST = cst51;
         i.vBC = i.pICMS = i.vICMS = kv::DecimalFixo();
     },
     "<ICMS><ICMS51><orig>0</orig><CST>51</CST><modBC>3</modBC></ICMS51></ICMS>"},
    {"60 zerado forçado em produção", 4.00, crtRegimeNormal,
     [](TNFe &, TICMS &i) { i.CST = cst60; },
     "<ICMS><ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST>"
     "<vICMSSubstituto>0.00</vICMSSubstituto><vICMSSTRet>0.00</vICMSSTRet></ICMS60></ICMS>"},
    {"60 zerado não forçado em homologação", 4.00, crtRegimeNormal,
     [](TNFe &n, TICMS &i) {
         // The loop forces tag 938 only in production, so in homologation the zero retained-ST
         // fields of the row above disappear.
         n.ide.tpAmb = taHomologacao;
         i.CST = cst60;
     },
     "<ICMS><ICMS60><orig>0</orig><CST>60</CST></ICMS60></ICMS>"},
    {"60 com pST deixa o substituto de fora quando não forçado", 4.00, crtRegimeNormal,
     [](TNFe &n, TICMS &i) {
         // When not forced, vICMSSubstituto is left out even with pST given. Because vFCPSTRet is
         // 1, the FCP-ST retained trio is written, with the missing base and rate as zeros.
         n.ide.tpAmb = taHomologacao;
         i.CST = cst60;
         i.vBCSTRet = d("50");
         i.pST = d("18");
         i.vICMSSTRet = d("4");
         i.vFCPSTRet = d("1");
     },
     "<ICMS><ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>50.00</vBCSTRet><pST>18.0000</pST>"
     "<vICMSSTRet>4.00</vICMSSTRet><vBCFCPSTRet>0.00</vBCFCPSTRet><pFCPSTRet>0.0000</pFCPSTRet>"
     "<vFCPSTRet>1.00</vFCPSTRet></ICMS60></ICMS>"},
    {"60 a consumidor final com 906 forçado escreve o ICMS efetivo", 4.00, crtRegimeNormal,
     [](TNFe &n, TICMS &i) {
         // Tag 906 is forced always, but only for a final-consumer sale, so the four
         // effective-ICMS fields appear here even in homologation, while the retained-ST fields
         // stay out.
         n.ide.tpAmb = taHomologacao;
         n.ide.indFinal = cfConsumidorFinal;
         i.CST = cst60;
     },
     "<ICMS><ICMS60><orig>0</orig><CST>60</CST><pRedBCEfet>0.0000</pRedBCEfet><vBCEfet>0.00</vBCEfet>"
     "<pICMSEfet>0.0000</pICMSEfet><vICMSEfet>0.00</vICMSEfet></ICMS60></ICMS>"},
    {"60rep em 3.10 é ICMS60", 3.10, crtRegimeNormal,
     [](TNFe &, TICMS &i) { i.CST = cstRep60; },
     "<ICMS><ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><vICMSSTRet>0.00</vICMSSTRet>"
     "<vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest></ICMS60></ICMS>"},
    {"60rep em 4.00 é ICMSST", 4.00, crtRegimeNormal,
     [](TNFe &n, TICMS &i) {
         // From 4.00 cstRep60 moves to the ICMSST group but keeps CST 60 and the same four fields
         // that 3.10 wrote under ICMS60.
         n.ide.tpAmb = taHomologacao;
         i.CST = cstRep60;
     },
     "<ICMS><ICMSST><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><vICMSSTRet>0.00</vICMSSTRet>"
     "<vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest></ICMSST></ICMS>"},
    {"90 sem base com alíquota ST escreve o bloco ST", 4.00, crtRegimeNormal,
     [](TNFe &, TICMS &i) {
         // With vBC and vICMS cleared, the own-operation fields vanish. Setting pICMSST and pMVAST
         // is enough for the ST block to be written, with vBCST and vICMSST as zeros.
         i.CST = cst90;
         i.vBC = i.vICMS = kv::DecimalFixo();
         i.pICMSST = d("18");
         i.pMVAST = d("40");
     },
     "<ICMS><ICMS90><orig>0</orig><CST>90</CST><modBCST>0</modBCST><pMVAST>40.00</pMVAST><vBCST>0.00</vBCST>"
     "<pICMSST>18.0000</pICMSST><vICMSST>0.00</vICMSST></ICMS90></ICMS>"},
    {"80 só origem e situação", 4.00, crtRegimeNormal, [](TNFe &, TICMS &i) { i.CST = cst80; },
     "<ICMS><ICMS80><orig>0</orig><CST>80</CST></ICMS80></ICMS>",
     "TAG:%TAGNIVEL% ID:N12/ICMS80(Grupo do ICMS da situação tributária) - Não aceito pelo schema da NF-e."},
    {"45 sem grupo próprio", 4.00, crtRegimeNormal, [](TNFe &, TICMS &i) { i.CST = cst45; },
     "<ICMS><ICMS><orig>0</orig><CST>45</CST></ICMS></ICMS>",
     "TAG:%TAGNIVEL% ID:N12/ICMS(Grupo do ICMS da situação tributária) - Não aceito pelo schema da NF-e."},
    {"15 sem quantidade deixa a redução de fora", 4.00, crtRegimeNormal,
     [](TNFe &, TICMS &i) {
         // pRedAdRem is set without qBCMono, so the reduction and its motive are left out while
         // the zero monophase and retention fields are still written.
         i.CST = cst15;
         i.pRedAdRem = d("5");
     },
     "<ICMS><ICMS15><orig>0</orig><CST>15</CST><qBCMono>0.0000</qBCMono><adRemICMS>0.0000</adRemICMS>"
     "<vICMSMono>0.00</vICMSMono><qBCMonoReten>0.0000</qBCMonoReten><adRemICMSReten>0.0000</adRemICMSReten>"
     "<vICMSMonoReten>0.00</vICMSMonoReten></ICMS15></ICMS>"},
    {"15 com quantidade escreve a redução", 4.00, crtRegimeNormal,
     [](TNFe &, TICMS &i) {
         // Once qBCMono is 10, pRedAdRem (two decimals) and motRedAdRem (mraOutros as 9) follow
         // the retention fields.
         i.CST = cst15;
         i.qBCMono = d("10");
         i.pRedAdRem = d("5");
         i.motRedAdRem = mraOutros;
     },
     "<ICMS><ICMS15><orig>0</orig><CST>15</CST><qBCMono>10.0000</qBCMono><adRemICMS>0.0000</adRemICMS>"
     "<vICMSMono>0.00</vICMSMono><qBCMonoReten>0.0000</qBCMonoReten><adRemICMSReten>0.0000</adRemICMSReten>"
     "<vICMSMonoReten>0.00</vICMSMonoReten><pRedAdRem>5.00</pRedAdRem><motRedAdRem>9</motRedAdRem></ICMS15></ICMS>"},
    {"53 com diferimento integral", 4.00, crtRegimeNormal,
     [](TNFe &, TICMS &i) {
         // A full deferral of 100 is written with two decimals (100.00); the next row's 1.5 comes
         // out with four (1.5000), so the precision of pDif depends on its value.
         i.CST = cst53;
         i.qBCMono = d("1");
         i.pDif = d("100");
     },
     "<ICMS><ICMS53><orig>0</orig><CST>53</CST><qBCMono>1.0000</qBCMono><pDif>100.00</pDif></ICMS53></ICMS>"},
    {"53 com diferimento parcial", 4.00, crtRegimeNormal,
     [](TNFe &, TICMS &i) {
         i.CST = cst53;
         i.qBCMono = d("1");
         i.pDif = d("1.5");
     },
     "<ICMS><ICMS53><orig>0</orig><CST>53</CST><qBCMono>1.0000</qBCMono><pDif>1.5000</pDif></ICMS53></ICMS>"},
    {"Simples com CST monofásico usa o grupo monofásico", 4.00, crtSimplesNacional,
     [](TNFe &, TICMS &i) {
         // Under Simples Nacional a monophase CST such as 02 takes precedence over the CSOSN and
         // produces the ICMS02 group.
         i.CST = cst02;
         i.CSOSN = csosn102;
     },
     "<ICMS><ICMS02><orig>0</orig><CST>02</CST><qBCMono>0.0000</qBCMono><adRemICMS>0.0000</adRemICMS>"
     "<vICMSMono>0.00</vICMSMono></ICMS02></ICMS>"},
    {"Simples 102 sem origem", 4.00, crtSimplesNacional,
     [](TNFe &, TICMS &i) {
         // oeVazio removes orig altogether instead of writing 0.
         i.orig = oeVazio;
         i.CSOSN = csosn102;
     },
     "<ICMS><ICMSSN102><CSOSN>102</CSOSN></ICMSSN102></ICMS>"},
    {"Simples 400 no grupo 102", 4.00, crtMEI, [](TNFe &, TICMS &i) { i.CSOSN = csosn400; },
     "<ICMS><ICMSSN102><orig>0</orig><CSOSN>400</CSOSN></ICMSSN102></ICMS>"},
    {"Simples 101 com crédito", 4.00, crtSimplesNacional,
     [](TNFe &, TICMS &i) {
         // pCredSN is written with four decimals and vCredICMSSN with two.
         i.CSOSN = csosn101;
         i.pCredSN = d("1.25");
         i.vCredICMSSN = d("1.25");
     },
     "<ICMS><ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>1.2500</pCredSN><vCredICMSSN>1.25</vCredICMSSN>"
     "</ICMSSN101></ICMS>"},
    {"Simples 500 zerado não forçado", 4.00, crtSimplesNacional,
     [](TNFe &n, TICMS &i) {
         // CSOSN 500 with no retained values, in homologation and not forced, writes only orig and
         // CSOSN.
         n.ide.tpAmb = taHomologacao;
         i.CSOSN = csosn500;
     },
     "<ICMS><ICMSSN500><orig>0</orig><CSOSN>500</CSOSN></ICMSSN500></ICMS>"},
    {"Simples 900 só com crédito", 4.00, crtSimplesNacional,
     [](TNFe &, TICMS &i) {
         // With vBC and vICMS cleared, only the credit pair is written, and vCredICMSSN appears as
         // 0.00 although it was never set.
         i.CSOSN = csosn900;
         i.vBC = i.vICMS = kv::DecimalFixo();
         i.pCredSN = d("2");
     },
     "<ICMS><ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><pCredSN>2.0000</pCredSN><vCredICMSSN>0.00</vCredICMSSN>"
     "</ICMSSN900></ICMS>"},
    {"Simples com excesso de receita usa o CST", 4.00, crtSimplesExcessoReceita,
     [](TNFe &, TICMS &i) {
         // With the excess-revenue regime the group comes from the CST, and the CSOSN 102 that is
         // also set is ignored.
         i.CST = cst00;
         i.CSOSN = csosn102;
     },
     "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.0000</pICMS>"
     "<vICMS>18.00</vICMS></ICMS00></ICMS>"},
    {"regime fora da tabela dá ICMS vazio", 4.00, static_cast<TdfCRT>(9), [](TNFe &, TICMS &i) { i.CST = cst00; },
     "<ICMS></ICMS>", "TAG:%TAGNIVEL% ID:C21/CRT(Código de Regime Tributário) - Nenhum valor informado."},
};

// Each row builds a fresh note inside the loop, so a row's cUF, environment or final-consumer
// change never reaches the next row.
TEST(NFeXmlWriterICMS, TheGroupFollowsRegimeSituationLayoutAndValues)
{
    fixarFusoHorario();
    for (const CasoICMS &c : casosICMS) {
        SCOPED_TRACE(c.nome);
        TNFe n;
        // Model 55 and the row's layout version; the regime is applied right after, over whatever
        // preencherBase put there.
        preencherBase(n, 55, c.versao);
        n.emit_.CRT = c.crt;
        TICMS &icms = novoItem(n, QStringLiteral("1"), "1", 100.0, "100").imposto.ICMS;
        // The defaults that novoItem gave the ICMS are saved, then every field is reset. Only
        // modBC, vBC, pICMS and vICMS are restored, which is why most expected groups start with
        // modBC 3, vBC 100.00 and an 18 rate unless a row clears them.
        const TICMS padrao = icms;
        icms = TICMS();
        icms.modBC = padrao.modBC;
        icms.vBC = padrao.vBC;
        icms.pICMS = padrao.pICMS;
        icms.vICMS = padrao.vICMS;
        // preparar runs after the reset and restore, so its edits override the restored defaults.
        c.preparar(n, icms);

        TNFeXmlWriter w(&n);
        // These two settings drive the CST 60 and CSOSN 500 rows: 938 is forced only in
        // production, which is the base environment here, and 906 is forced always.
        w.Opcoes()->ForcarGerarTagRejeicao938 = fgtSomenteProducao;
        w.Opcoes()->ForcarGerarTagRejeicao906 = fgtSempre;
        w.GerarXml();
        const QString xml = w.Document()->GetXml();
        // Only the ICMS element inside imposto is compared, so the rest of the note's XML cannot
        // affect a row.
        EXPECT_EQ(elemento(elemento(xml, QStringLiteral("imposto")), QStringLiteral("ICMS")),
                  QString::fromUtf8(c.esperado));
        // An empty alert text maps to an empty list, not to a list that holds one empty string.
        const QStringList alertas = *c.alerta ? QStringList{QString::fromUtf8(c.alerta)} : QStringList();
        EXPECT_EQ(w.ListaDeAlertas, alertas);
    }
}

// Where the layout writes what the schema package refuses, the output
// stays and each element concerned gets its alert, so the caller knows
// before sending.
TEST(NFeXmlWriterICMS, WhatTheSchemaRefusesIsKeptAndAlerted)
{
    const char *const naoAceito = "Não aceito pelo schema da NF-e";
    const char *const exigido = "Exigido pelo schema da NF-e";
    // Each case lists every alert in the exact order the writer must raise it; a repeated alert is
    // listed twice.
    struct Caso
    {
        const char *nome;
        TdfCRT crt;
        void (*preparar)(TICMS &);
        QStringList alertas;
    } casos[] = {
        {"90part sem ST nem operação própria", crtRegimeNormal,
         [](TICMS &i) {
             // Part 90 with base and value cleared leaves modBC and modBCST unwritten, and the
             // schema requires both, so each gets an "exigido" alert.
             i.CST = cstPart90;
             i.vBC = i.vICMS = kv::DecimalFixo();
             i.pBCOp = d("100");
             i.UFST = QStringLiteral("MG");
         },
         {alerta("N13", "modBC", "Modalidade de determinação da BC do ICMS", exigido),
          alerta("N18", "modBCST", "Modalidade de determinação da BC do ICMS ST", exigido)}},
        {"90 com FCP sem base do FCP", crtRegimeNormal,
         [](TICMS &i) {
             // Unlike CST 00 in the first table, CST 90 with FCP values and no vBCFCP is flagged
             // because vBCFCP is required.
             i.CST = cst90;
             i.pFCP = d("2");
             i.vFCP = d("2");
         },
         {alerta("N17a", "vBCFCP", "Valor da Base de Cálculo do FCP", exigido)}},
        {"90 com partilha", crtRegimeNormal,
         [](TICMS &i) {
             // Plain CST 90 with UFST writes the partilha fields that its schema group refuses;
             // pBCOp is alerted before UFST.
             i.CST = cst90;
             i.UFST = QStringLiteral("MG");
         },
         {alerta("N25", "pBCOp", "Percentual da BC operação própria", naoAceito),
          alerta("N24", "UFST", "UF para qual é devido o ICMS ST", naoAceito)}},
        {"10 com UF do ST", crtRegimeNormal,
         [](TICMS &i) {
             i.CST = cst10;
             i.UFST = QStringLiteral("MG");
             i.pRedBC = d("10");
         },
         {alerta("N14", "pRedBC", "Percentual da Redução de BC", naoAceito),
          alerta("N25", "pBCOp", "Percentual da BC operação própria", naoAceito),
          alerta("N24", "UFST", "UF para qual é devido o ICMS ST", naoAceito)}},
        {"10 com percentual da operação própria", crtRegimeNormal,
         [](TICMS &i) {
             // pBCOp alone makes UFST appear twice in the list: first as empty, then as refused,
             // after the pBCOp refusal.
             i.CST = cst10;
             i.pBCOp = d("50");
         },
         {alerta("N24", "UFST", "UF para qual é devido o ICMS ST", "Nenhum valor informado"),
          alerta("N25", "pBCOp", "Percentual da BC operação própria", naoAceito),
          alerta("N24", "UFST", "UF para qual é devido o ICMS ST", naoAceito)}},
        {"10part com FCP e desoneração do ST", crtRegimeNormal,
         [](TICMS &i) {
             i.CST = cstPart10;
             i.UFST = QStringLiteral("MG");
             // vBCFCP copies the base of 100 that novoItem left in the ICMS, since this test does
             // not reset it.
             i.vBCFCP = i.vBC;
             i.pFCP = d("2");
             i.vFCP = d("2");
             i.vICMSSTDeson = d("1");
             i.motDesICMSST = mdiOutros;
         },
         {alerta("N17a", "vBCFCP", "Valor da Base de Cálculo do FCP", naoAceito),
          alerta("N17b", "pFCP", "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)", naoAceito),
          alerta("N17c", "vFCP", "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)", naoAceito),
          alerta("N33a", "vICMSSTDeson", "Valor do ICMS- ST desonerado", naoAceito),
          alerta("N33b", "motDesICMSST", "Motivo da desoneração do ICMS- ST", naoAceito)}},
        {"60 com base retida sem pST", crtRegimeNormal,
         [](TICMS &i) {
             // A retained base and value without pST makes pST a required, missing element.
             i.CST = cst60;
             i.vBCSTRet = d("50");
             i.vICMSSTRet = d("4");
         },
         {alerta("N26.1", "pST", "Alíquota suportada pelo Consumidor Final", exigido)}},
        {"41rep com FCP retido sem alíquota", crtRegimeNormal,
         [](TICMS &i) {
             i.CST = cstRep41;
             i.vBCFCPSTRet = d("50");
             i.vFCPSTRet = d("1");
         },
         {alerta("N27b", "pFCPSTRet", "Percentual do FCP retido anteriormente por Substituição Tributária",
                 exigido)}},
        {"81 sem grupo no schema", crtRegimeNormal, [](TICMS &i) { i.CST = cst81; },
         {alerta("N12", "ICMS81", "Grupo do ICMS da situação tributária", naoAceito)}},
        {"Simples sem CSOSN", crtSimplesNacional, [](TICMS &) {},
         {alerta("N12a", "CSOSN", "Código de Situação da Operação – Simples Nacional", "Nenhum valor informado"),
          alerta("N12a", "ICMSSN", "Grupo do ICMS da situação tributária", naoAceito)}},
    };
    fixarFusoHorario();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe n;
        preencherBase(n);
        n.ide.tpAmb = taHomologacao;
        n.emit_.CRT = c.crt;
        TICMS &icms = novoItem(n, QStringLiteral("1"), "1", 100.0, "100").imposto.ICMS;
        c.preparar(icms);
        // Totals and a cash payment are filled in before writing, because the generated document
        // is also validated against the schema below.
        somarTotais(n);
        novoPagamento(n, fpDinheiro, "100");
        TNFeXmlWriter w(&n);
        paraSchema(w);
        w.GerarXml();
        // The comparison is of whole lists, so both order and count of the alerts matter.
        EXPECT_EQ(w.ListaDeAlertas, c.alertas);
        // Each one is a real refusal of the schema.
        EXPECT_NE(errosDeSchema(w.Document()->GetXml()), QStringList());
    }
}

TEST(NFeXmlWriterICMS, GroupSuffixesAndForcedTags)
{
    TNFe n;
    preencherBase(n);
    TNFeXmlWriter w(&n);
    n.infNFe.versao = 3.10;
    // CST 41 and 50 share the 40 suffix, and cstRep60 is 60 before 4.00 but ST from 4.00. For
    // cstPart20, cstICMSSN and cstVazio the incoming "?" must survive.
    const struct
    {
        TCSTIcms cst;
        const char *v310;
        const char *v400;
    } sufixos[] = {{cst00, "00", "00"},     {cst41, "40", "40"},     {cst50, "40", "40"},   {cstPart90, "Part", "Part"},
                   {cstRep41, "ST", "ST"},  {cstRep60, "60", "ST"},  {cst61, "61", "61"},   {cstPart20, "?", "?"},
                   {cstICMSSN, "?", "?"},   {cstVazio, "?", "?"}};
    for (const auto &s : sufixos) {
        for (double versao : {3.10, 4.00}) {
            n.infNFe.versao = versao;
            // The out-parameter is seeded with "?" so a CST for which SufixoGrupoICMS assigns
            // nothing shows up as "?".
            QString sufixo = QStringLiteral("?");
            w.SufixoGrupoICMS(s.cst, sufixo);
            EXPECT_EQ(sufixo, QString::fromLatin1(versao < 4.00 ? s.v310 : s.v400)) << CSTIcmsToStr(s.cst).toStdString();
        }
    }

    // Each row checks both options at once: fgtNunca stays off in production, fgtSempre is on even
    // in homologation, and the two environment-bound options follow tpAmb.
    const struct
    {
        TForcarGeracaoTag opcao;
        TRURoTipoAmbiente ambiente;
        bool forca;
    } forcas[] = {{fgtNunca, taProducao, false},          {fgtSempre, taHomologacao, true},
                  {fgtSomenteProducao, taProducao, true}, {fgtSomenteProducao, taHomologacao, false},
                  {fgtSomenteHomologacao, taHomologacao, true}};
    for (const auto &f : forcas) {
        n.ide.tpAmb = f.ambiente;
        w.Opcoes()->ForcarGerarTagRejeicao938 = f.opcao;
        w.Opcoes()->ForcarGerarTagRejeicao906 = f.opcao;
        // indFinal is set to final consumer before the paired checks, because 906 is forced only
        // for such a sale.
        n.ide.indFinal = cfConsumidorFinal;
        EXPECT_EQ(w.DeveForcarTag938(), f.forca);
        EXPECT_EQ(w.DeveForcarTag906(), f.forca);
        // Only a sale to a final consumer is forced to carry the effective ICMS.
        n.ide.indFinal = cfNao;
        EXPECT_FALSE(w.DeveForcarTag906());
    }
}

} // namespace
