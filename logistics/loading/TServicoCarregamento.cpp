#include "logistics/loading/TServicoCarregamento.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TFormExc.h"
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

// The order status a release gives under the company's configuration.
QString statusLiberado(int empresaPedido, const QString &reserva)
{
    const QString conf =
        RetornaValor(QStringLiteral("select confcarregpvsta from conf where confempparcod=:0"), empresaPedido)
            .toString();
    if (conf == QLatin1String("A"))
        return QStringLiteral("AA");
    if (conf == QLatin1String("M"))
        return QStringLiteral("MP");
    if (conf == QLatin1String("F"))
        return QStringLiteral("FT");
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
        for (const auto &[pvcod, empresaPedido] : chaves) {
            const QString novo = statusLiberado(empresaPedido, reserva);
            ExecutaSQL(QStringLiteral("update pv set pvsta=:0, pvcarcodorig=pvcarcod, pvcarcod=null where pvcod=:1 "
                                      "and pvempparcod=:2"),
                       QVariantList{novo, pvcod, empresaPedido});
            if (novo == QLatin1String("FT"))
                ExecutaSQL(QStringLiteral("update nf set nfcarcod=null where nfpvcod=:0 and nfempparcod=:1"),
                           QVariantList{pvcod, empresaPedido});
        }
        TControleTransacao::ConfirmarTransacao(this);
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
