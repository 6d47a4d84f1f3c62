#include "printing/NotaFiscalBalcao.h"

#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"

namespace kv {

void ImprimeNotaFiscalBalcao(const QString &filtro, const QString &empresa)
{
    const bool escolhe =
        RetornaValor(QStringLiteral("select conf_balcao_nf_escolhe_impr from conf where confempparcod=:0"), CodigoEmpresa)
            .toString()
        == QLatin1String("S");
    // Exit invoices, an ordinary print, no filter on earlier prints or on the
    // loading; the draft of layout 6 is printed whatever the company's rule.
    ::ImprimeNotaFiscal(empresa, filtro, QString(), QString(), QString(), u'S',
                        escolhe ? QStringLiteral("Escolhe") : QString(), QString(), QString(), QString(), escolhe, true);
}

} // namespace kv
