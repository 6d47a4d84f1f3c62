#pragma once
// The fiscal reports that the report runner produces from a period: the
// table of the family's members and the run of one of them. Each form only
// collects the dates (and its choices) and calls RodaRelatorioFiscal.

#include <QDate>
#include <QString>

#include <vector>

namespace kv::fiscal {

enum class ViaRelatorio { Executor, Gerenciador, Visualizador };

struct MembroRelatorioFiscal {
    QString tela;       // the form's class name
    QString titulo;     // its caption
    QString botao;      // the caption of its run button
    ViaRelatorio via;
    QString relatorio;  // report name, or the print manager's operation code
    bool comTipoData;   // P_TPDT in the text (the ICMS apuration)
    bool comFim;        // P_DTFIM in the text (all but the inventory register)
};

const std::vector<MembroRelatorioFiscal> &MembrosRelatoriosFiscais();
const MembroRelatorioFiscal *MembroRelatorioFiscalDe(const QString &tela);

// " P_EMP=<company> P_USU=<trade name>[ P_TPDT=<kind>] P_DTINI=yyyy-mm-dd[ P_DTFIM=yyyy-mm-dd]";
// the trade name of the current user's partner row goes in as it is.
QString ParametrosRelatorioFiscal(const MembroRelatorioFiscal &m, int empresa, const QString &fantasia,
                                  int tipoData, const QDate &inicio, const QDate &fim);

// The trade name of the current user's partner row ("" when none).
QString FantasiaUsuarioAtual();

// Runs a member of the runner or print-manager ways for the current company
// and user; the dates pass unchecked.
void RodaRelatorioFiscal(const MembroRelatorioFiscal &m, int tipoData, const QDate &inicio, const QDate &fim);

// The exits relation: the choices as the form's indexes.
struct EscolhasRegistroSaida {
    int tipoData = 0;  // 0 "Dt.Entrada", 1 "Dt.Saída"
    QDate inicio, fim;
    QString empresa;   // as typed
    int origem = 0;    // 0 all, 1 in-state, 2 interstate, 3 foreign
    int ordem = 0;     // 0 "Natureza" .. 3 "Alíq.ICMS"
    int formato = 0;   // 0 viewer, 1 PDF, 2 XLS
};
void RodaRegistroSaida(const EscolhasRegistroSaida &e);

} // namespace kv::fiscal
