/*
 * Fills a TCTe with fixed values for tests and benchmarks to start from. preencherCTe sets the
 * time zone, the identification, the issuer and the content that depends on the model. enderecoRJ
 * fills one address. cteRodoviarioCompleto starts from preencherCTe's defaults and adds the
 * parties, values, taxes, carried documents and billing. These functions only assign fields and
 * add collection items and never clear them, so calling them again on the same TCTe adds a second
 * item to its collections, such as infQ.
 */
#pragma once
// The CT-e the writer and component tests start from.

#include "dfe/core/FusoHorarioDFe.h"
#include "dfe/cte/TCTe.h"

namespace cteescrita {

using namespace cte;

// A road CT-e of São Paulo, layout 4.00, homologation, taker the recipient.
inline void preencherCTe(TCTe &c, int mod = 57, double versao = 4.0)
{
    // This call takes no object, so its setting outlasts this function and applies to every
    // document written later in the process. The issue time below then does not depend on the
    // machine's own zone.
    kv::definirFusoHorarioDFe(kv::ModoFusoHorario::Manual, QStringLiteral("-03:00"));
    // The version comes from the argument so the same data can be written under other layouts; the
    // cargo tests pass 2.0 and 3.0 here.
    c.infCte.versao = versao;
    TIde &ide = c.ide;
    ide.cUF = 35;
    ide.cCT = 12345678;
    ide.CFOP = 6353;
    ide.natOp = QStringLiteral("PRESTACAO DE SERVICO DE TRANSPORTE");
    ide.forPag = fpAPagar;
    // mod also chooses the content block at the end. 67 gets the service description and TAF. Any
    // other value, including 64, gets the cargo and RNTRC.
    ide.mod = mod;
    ide.serie = 1;
    ide.nCT = 123;
    ide.dhEmi = QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30));
    ide.tpImp = tiRetrato;
    ide.tpEmis = teNormal;
    ide.tpAmb = taHomologacao;
    ide.tpCTe = tcNormal;
    ide.procEmi = pe0;
    ide.verProc = QStringLiteral("Kelvora 1.0");
    ide.cMunEnv = 3550308;
    ide.xMunEnv = QStringLiteral("SAO PAULO");
    ide.UFEnv = QStringLiteral("SP");
    ide.modal = mdRodoviario;
    ide.tpServ = tsNormal;
    ide.cMunIni = 3550308;
    ide.xMunIni = QStringLiteral("SAO PAULO");
    ide.UFIni = QStringLiteral("SP");
    ide.cMunFim = 3304557;
    ide.xMunFim = QStringLiteral("RIO DE JANEIRO");
    ide.UFFim = QStringLiteral("RJ");
    ide.retira = rtNao;
    ide.indIEToma = ie1;
    ide.toma3.toma = tmDestinatario;

    TEmit &e = c.emit_;
    e.CNPJ = QStringLiteral("11222333000181");
    e.IE = QStringLiteral("111.222.333.119");
    e.xNome = QStringLiteral("TRANSPORTADORA TESTE LTDA");
    e.enderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    e.enderEmit.nro = QStringLiteral("100");
    e.enderEmit.xBairro = QStringLiteral("CENTRO");
    e.enderEmit.cMun = 3550308;
    e.enderEmit.xMun = QStringLiteral("SAO PAULO");
    e.enderEmit.CEP = 1001000;
    e.enderEmit.UF = QStringLiteral("SP");
    e.CRT = crtRegimeNormal;

    // The content each model requires, so that a test sees only the alerts
    // of what it changes.
    TInfCTeNorm &n = c.infCTeNorm;
    // Only 67 takes the service branch, so a GTV-e built with mod 64 still carries the road cargo
    // group and its one infQ item.
    if (mod == 67) {
        n.infServico.xDescServ = QStringLiteral("FRETAMENTO");
        n.rodoOS.TAF = QStringLiteral("123456789012");
    } else {
        n.infCarga.vCarga = 1500;
        n.infCarga.proPred = QStringLiteral("ARROZ");
        // Add appends to whatever infQ already holds. The benchmark clears the list before adding
        // its own quantities, so the count it asks for is exact.
        TInfQCollectionItem *q = n.infCarga.infQ.Add();
        q->cUnid = umKG;
        q->tpMed = QStringLiteral("PESO BRUTO");
        q->qCarga = 1000;
        n.rodo.RNTRC = QStringLiteral("12345678");
    }
}

// Sets seven fields and leaves the rest, such as cPais and xPais, as they were. That is why
// cteRodoviarioCompleto can give the receiver a foreign country after calling it.
inline void enderecoRJ(TEndereco &e)
{
    e.xLgr = QStringLiteral("RUA DO PORTO");
    e.nro = QStringLiteral("10");
    e.xBairro = QStringLiteral("CENTRO");
    e.cMun = 3304557;
    e.xMun = QStringLiteral("RIO DE JANEIRO");
    e.CEP = 20010000;
    e.UF = QStringLiteral("RJ");
}

// A road CT-e of layout 4.00 with every party, the service value, the
// taxes, the documents carried, billing and the technical responsible: one
// the national schema accepts.
inline void cteRodoviarioCompleto(TCTe &c)
{
    // Starts from the defaults, model 57 and version 4.0, so the road branch's cargo, infQ item
    // and RNTRC are already present.
    preencherCTe(c);
    c.rem.CNPJCPF = QStringLiteral("11444777000161");
    c.rem.IE = QStringLiteral("ISENTO");
    c.rem.xNome = QStringLiteral("REMETENTE");
    c.rem.xFant = QStringLiteral("REMETENTE");
    c.rem.fone = QStringLiteral("(21) 2222-3333");
    enderecoRJ(c.rem.enderReme);
    c.exped.CNPJCPF = QStringLiteral("12345678909");
    c.exped.xNome = QStringLiteral("EXPEDIDOR");
    enderecoRJ(c.exped.enderExped);
    c.receb.CNPJCPF = QStringLiteral("12ABC34501DE35");
    c.receb.xNome = QStringLiteral("RECEBEDOR");
    enderecoRJ(c.receb.enderReceb);
    c.receb.enderReceb.cPais = 1600;
    c.receb.enderReceb.xPais = QStringLiteral("CHINA");
    c.dest.CNPJCPF = QStringLiteral("11444777000161");
    c.dest.xNome = QStringLiteral("DESTINATARIO");
    c.dest.ISUF = QStringLiteral("123456789");
    c.dest.email = QStringLiteral("nf@dest.com.br");
    enderecoRJ(c.dest.enderDest);
    c.vPrest.vTPrest = 150;
    c.vPrest.vRec = 150;
    TCompCollectionItem *comp = c.vPrest.Comp.New();
    comp->xNome = QStringLiteral("FRETE PESO");
    comp->vComp = 150;
    // Replaces the ie1 that preencherCTe set.
    c.ide.indIEToma = ie9;
    // Both the selector and the ICMS90 group's own CST carry cst90, so the two agree.
    c.imp.ICMS.SituTrib = cst90;
    c.imp.ICMS.ICMS90.CST = cst90;
    c.imp.ICMS.ICMS90.vBC = 150;
    c.imp.ICMS.ICMS90.pICMS = 12;
    c.imp.ICMS.ICMS90.vICMS = 18;
    c.imp.ICMS.ICMS90.vICMSDeson = 1;
    c.imp.ICMS.ICMS90.cBenef = QStringLiteral("RJ000001");
    c.imp.vTotTrib = 20;
    c.imp.infAdFisco = QStringLiteral("TEXTO AO FISCO");
    c.imp.ICMSUFFim.vBCUFFim = 150;
    // One NF-e with one transport unit, which holds one seal and one cargo unit. Each New creates
    // the next nested level.
    TInfNFeCollectionItem *nfe = c.infCTeNorm.infDoc.infNFe.New();
    nfe->chave = QStringLiteral("35240311222333000181550010000000011000000016");
    TinfUnidTranspCollectionItem *t = nfe->infUnidTransp.New();
    t->idUnidTransp = QStringLiteral("ABC1D23");
    t->lacUnidTransp.New()->nLacre = QStringLiteral("L1");
    t->infUnidCarga.New()->idUnidCarga = QStringLiteral("C1");
    t->qtdRat = 1.5;
    TEmiDocAntCollectionItem *emi = c.infCTeNorm.docAnt.emiDocAnt.New();
    emi->CNPJCPF = QStringLiteral("11444777000161");
    emi->IE = QStringLiteral("116593234118");
    emi->UF = QStringLiteral("SP");
    emi->xNome = QStringLiteral("TRANSPORTADORA ANTERIOR");
    // The chained New calls create the previous-document group and its electronic entry in one
    // expression.
    emi->idDocAnt.New()->idDocAntEle.New()->chCTe = QStringLiteral("35240311222333000181570010000000991123456780");
    c.compl_.xObs = QStringLiteral("OBSERVACAO");
    c.compl_.ObsCont.New()->xCampo = QStringLiteral("PEDIDO");
    // Index 0 is the item New just created. This holds only because preencherCTe adds no ObsCont,
    // so the list was empty before.
    c.compl_.ObsCont[0]->xTexto = QStringLiteral("123");
    c.infCTeNorm.cobr.fat.nFat = QStringLiteral("F1");
    c.infCTeNorm.cobr.dup.New()->vDup = 150;
    c.autXML.New()->CNPJCPF = QStringLiteral("12345678909");
    c.infRespTec.CNPJ = QStringLiteral("11444777000161");
    c.infRespTec.xContato = QStringLiteral("SUPORTE");
    c.infRespTec.email = QStringLiteral("suporte@kelvora.com.br");
    c.infRespTec.fone = QStringLiteral("1133334444");
}

} // namespace cteescrita
