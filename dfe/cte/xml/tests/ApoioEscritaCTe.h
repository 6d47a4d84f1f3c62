#pragma once
// The CT-e the writer and component tests start from.

#include "dfe/core/FusoHorarioDFe.h"
#include "dfe/cte/TCTe.h"

namespace cteescrita {

using namespace cte;

// A road CT-e of São Paulo, layout 4.00, homologation, taker the recipient.
inline void preencherCTe(TCTe &c, int mod = 57, double versao = 4.0)
{
    kv::definirFusoHorarioDFe(kv::ModoFusoHorario::Manual, QStringLiteral("-03:00"));
    c.infCte.versao = versao;
    TIde &ide = c.ide;
    ide.cUF = 35;
    ide.cCT = 12345678;
    ide.CFOP = 6353;
    ide.natOp = QStringLiteral("PRESTACAO DE SERVICO DE TRANSPORTE");
    ide.forPag = fpAPagar;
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
    if (mod == 67) {
        n.infServico.xDescServ = QStringLiteral("FRETAMENTO");
        n.rodoOS.TAF = QStringLiteral("123456789012");
    } else {
        n.infCarga.vCarga = 1500;
        n.infCarga.proPred = QStringLiteral("ARROZ");
        TInfQCollectionItem *q = n.infCarga.infQ.Add();
        q->cUnid = umKG;
        q->tpMed = QStringLiteral("PESO BRUTO");
        q->qCarga = 1000;
        n.rodo.RNTRC = QStringLiteral("12345678");
    }
}

} // namespace cteescrita
