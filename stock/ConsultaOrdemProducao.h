#pragma once
// The statements of the production-order query and of the consolidated
// report's list: the filters built from what the user chose (every typed
// code and date a bound parameter; the status list written out from the
// screen's own fixed codes), the details of an order and of its items, the
// lookups of the query's code fields, and the order list the consolidated
// report receives. Nothing here writes.

#include "core/TCriadorSQL.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kv {

extern const char *const TituloConsultaOP;
extern const char *const TituloRelOrdProdConsolidado;
extern const char *const RelatorioOrdProdConsolidado;  // "th_ord_prod_cb_consolidado"

// "AA - Aberta", "EX - Excluída", "PD - Produzida"; the code is the text
// before " -".
const QStringList &StatusConsultaOP();

struct FiltroConsultaOP {
    // The code fields as typed; empty ones filter nothing.
    QString ordem, funcionario, materiaPrima, produto;
    bool qualquerData = false;
    QDate de, ate;
    // 0 "Dt. Lanc.", 1 "Código OP".
    int ordenacao = 0;
    bool crescente = true;
    // The ticked statuses as the list shows them ("AA - Aberta").
    QStringList status;
};

struct ConsultaComValores {
    QString texto;
    QVariantList valores;
};

// " and opsta in ('AA','PD') " from the ticked statuses; nothing when none
// is ticked (every status is listed then). Only the known codes are
// written.
QString FiltroStatusOP(const QStringList &status);
// The company's orders that the filter finds, each once. A code field that
// is not a whole number is refused naming the field.
ConsultaComValores SqlConsultaOP(int empresa, const FiltroConsultaOP &filtro);

// The details of the order under the cursor (":0" the order) and of its
// item (":0" the order, ":1" the product).
QString SqlItensConsultaOP();
QString SqlMateriasPrimasConsultaOP();
QString SqlItensCustoConsultaOP();
QString SqlLotesConsultaOP();
QString SqlObservacaoConsultaOP();

// The lookups of the query's employee, raw-material and produced-item
// fields; the products are those of the company's orders.
TProvedorSQL ProvedorFuncionarioOP();
TProvedorSQL ProvedorMateriaPrimaOP(int empresa);
TProvedorSQL ProvedorProdutoOP(int empresa);
// The company field of the consolidated report.
TProvedorSQL ProvedorEmpresaOP();

// The orders neither deleted nor produced, in the period unless any date
// is taken, of the company typed (every company's when it is empty), with
// a blank mark each. A company that is not a whole number is refused.
ConsultaComValores SqlOrdensConsolidado(bool qualquerData, const QDate &de, const QDate &ate,
                                        const QString &empresa);
// The company the report receives: the field's number, "0" when empty; a
// text that is no whole number is refused.
QString EmpresaRelatorioOP(const QString &empresa);
// The report's order list: "0" and then "," and each order: "0,12,15,20".
QString ListaOrdensConsolidado(const QList<int> &ordens);

} // namespace kv
