#include "logistics/loading/TServicoCarregamento.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TFormExc.h"
#include "logistics/loading/MontagemCarregamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"

#include <QStringList>

namespace kv {

const char *const kExclusaoCarregamentoRecusada =
    "Exclusão Cancelada! Este carregamento não mais está disponível para exclusão.";

bool ExcluiCarregamentoMapeado(int empresa)
{
    return RetornaValor(QStringLiteral("select confexccarmap from conf where confempparcod=:0"), empresa).toString()
           == QLatin1String("S");
}

} // namespace kv

namespace {

// 'FT' always; 'MP' too unless the company deletes mapped loadings.
QStringList statusBloqueados(int empresa)
{
    QStringList bloqueados{QStringLiteral("FT")};
    if (!kv::ExcluiCarregamentoMapeado(empresa))
        bloqueados << QStringLiteral("MP");
    return bloqueados;
}

QString listaSql(const QStringList &status)
{
    return QStringLiteral("('") + status.join(QStringLiteral("','")) + QStringLiteral("')");
}

[[noreturn]] void recusa()
{
    throw Exception(QString::fromUtf8(kv::kExclusaoCarregamentoRecusada));
}

// The status an assembled order goes back to under its company's
// configuration: 'AA' or 'MP' where the company loads them, the fallback
// otherwise. An invoiced order of a company that loads after invoicing
// keeps its 'FT' by itself: a release never invoices an order.
QString statusLiberado(int empresaPedido, const QString &reserva)
{
    const QString conf =
        RetornaValor(QStringLiteral("select confcarregpvsta from conf where confempparcod=:0"), empresaPedido)
            .toString();
    if (conf == QLatin1String("A"))
        return QStringLiteral("AA");
    if (conf == QLatin1String("M"))
        return QStringLiteral("MP");
    return reserva;
}

} // namespace

TServicoCarregamento::TServicoCarregamento(int carregamento, int empresa)
    : m_carregamento(carregamento), m_empresa(empresa)
{
}

void TServicoCarregamento::Excluir(int motivo)
{
    const QStringList bloqueados = statusBloqueados(m_empresa);
    if (ExisteRegistro(QStringLiteral("select carsta from car where carcod=:0 and carsta in ") + listaSql(bloqueados),
                       m_carregamento))
        recusa();

    TControleTransacao::IniciarTransacao(this);
    try {
        // Tested again under the row's lock: a loading dispatched, settled
        // or deleted by another workstation since the test above is not
        // deleted (again) here, and one being dispatched waits for us.
        const QString status =
            RetornaValor(QStringLiteral("select carsta from car where carcod=:0 and carempparcod=:1 for update"),
                         QVariantList{m_carregamento, m_empresa})
                .toString();
        static const QStringList depoisDaExpedicao{"AT", "ET", "AE", "EF", "EX"};
        if (status.isEmpty() || bloqueados.contains(status) || depoisDaExpedicao.contains(status))
            recusa();

        ExecutaSQL(QStringLiteral("update car set carsta='EX',cartmecod=:0,caraltusuparcod=:1,caralthorario=now(),"
                                  "caracao='EXCLUSÃO' where carcod=:2 and carempparcod=:3"),
                   QVariantList{motivo, CodigoUsuario, m_carregamento, m_empresa});

        const QString reserva =
            RetornaValor(QStringLiteral("select conf_usa_bloq_pv from conf where confempparcod=:0"), m_empresa)
                        .toString()
                    == QLatin1String("S")
                ? QStringLiteral("AB")
                : QStringLiteral("AA");
        // Locked in one order on every workstation, after the loading.
        const auto pedidos = AbreConsulta(QStringLiteral("select pvcod, pvempparcod from pv where pvcarcod=:0 "
                                                         "order by pvempparcod, pvcod for update"),
                                          m_carregamento);
        QList<std::pair<int, int>> chaves;
        for (; !pedidos->Eof(); pedidos->Next())
            chaves.append({pedidos->Fields()[0]->AsInteger(), pedidos->Fields()[1]->AsInteger()});
        std::vector<kv::ChavePedido> travados;
        for (const auto &[pvcod, empresaPedido] : chaves)
            travados.emplace_back(pvcod, empresaPedido);
        kv::TravaEstoquePedidos(travados);
        // Each order back through the one status change; one another user
        // has open stops the deletion, which then writes nothing.
        for (const auto &[pvcod, empresaPedido] : chaves)
            kv::RetiraPedidoDoCarregamento(m_carregamento, pvcod, empresaPedido, statusLiberado(empresaPedido, reserva),
                                           true);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const kv::ERecusaLiberacaoPedido &e) {
        TControleTransacao::DesfazerTransacao(this);
        throw Exception(QStringLiteral("Exclusão Cancelada! ") + e.message());
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}

namespace kv {

void RegistraExclusaoCarregamento()
{
    RotinaExclusao rotina;
    rotina.Excluir = [](const TExclusao &d) {
        TServicoCarregamento(d.Codigo, d.EmpresaDocumento > 0 ? d.EmpresaDocumento : d.Empresa).Excluir(d.Motivo);
    };
    RegistraExclusao(QStringLiteral("formcar"), rotina);
    RegistraExclusao(QStringLiteral("formcarpv"), rotina);
}

} // namespace kv
