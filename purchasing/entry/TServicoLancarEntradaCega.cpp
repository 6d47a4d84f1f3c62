/*
 * Opens a blind count for one entry invoice. Executar takes a key from the count sequence, writes
 * the header with status 'P', the user and the server time, then the lines grouped by product, and
 * finally records the creation action on the header. It confirms the transaction, or undoes it and
 * rethrows on any failure. UsaEntradaCega reads the company's flag.
 */
#include "purchasing/entry/TServicoLancarEntradaCega.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"

#include <QVariantList>

TServicoLancarEntradaCega::TServicoLancarEntradaCega(int nfcod) : nfcod(nfcod) {}

int TServicoLancarEntradaCega::Executar()
{
    TControleTransacao::IniciarTransacao(this);
    try {
        // The key is taken first so that the header, the lines and the action all use it, and it
        // is what Executar returns.
        const int codigo = RetornaValor(QStringLiteral("select nextval ('entrcega_entrcegacodigo_seq')")).toInt();
        const QDateTime agora = DataHoraServidor();
        ExecutaSQL(QStringLiteral("insert into entrcega (entrcegacodigo, entrceganfcod, entrcegasta, "
                                  "entrcegacadusuparcod, entrcegacadhorario) values (:0, :1, 'P', :2, :3)"),
                   QVariantList{codigo, nfcod, CodigoUsuario, agora});
        // One line per product: the count is by product, its packaging the
        // first line's, its invoiced quantity that of all its lines.
        ExecutaSQL(QStringLiteral("insert into entrcegai (entrcegaientrcegacodigo, entrcegaiprocod, entrcegaiuvecod, "
                                  "entrcegaiqtdenf, entrcegaiqtdeconfer, entrcegaiqtdedevol, entrcegaicadusuparcod, "
                                  "entrcegaicadhorario) select :0, nfiprocod, (array_agg(nfiuvecod order by nfiseq))[1], "
                                  "sum(nfiqtde), 0, 0, :1, :2 from nfi where nfinfcod = :3 group by nfiprocod"),
                   QVariantList{codigo, CodigoUsuario, agora, nfcod});
        ExecutaSQL(QStringLiteral("update entrcega set entrcegaacao = :0 where entrcegacodigo = :1"),
                   QVariantList{QString::fromUtf8(kv::AcaoCriacaoEntradaCega), codigo});
        TControleTransacao::ConfirmarTransacao(this);
        return codigo;
    } catch (...) {
        // Any exception, of any type, undoes the writes and reaches the caller unchanged.
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}

namespace kv {

bool UsaEntradaCega(int empresa)
{
    // Only 'S', after trimming, turns the blind count on; any other value is read as off.
    return RetornaValor(QStringLiteral("select confusaentradacega from conf where confempparcod =:0"), empresa)
               .toString()
               .trimmed()
           == QLatin1String("S");
}

} // namespace kv
