/*
 * Builds the SQL of the transport control of invoices and writes its driver change. The loading
 * lookup and the invoice list are only text and parameters for the screen to open.
 * AlteraMotoristaNotas is the one writer, and it runs all the updates of a call in a single
 * transaction.
 */
#include "logistics/loading/TransporteNotas.h"

#include "core/SqlHelpers.h"
#include "logistics/loading/MontagemSql.h"
#include "core/TControleTransacao.h"

#include <QVariantList>

#include <iterator>

namespace kv {

QString SqlCarregamentosParcelasAbertas(int empresa)
{
    // The company goes into the text through arg, while :0 stays for the typed prefix, matched
    // against the loading code cast to text: typing 12 finds 12, 120 and 1234. The having clause
    // drops invoices whose loading code is not above zero.
    return QStringLiteral("select nfpvcarcod as Carregamento, pardes as Motorista from nf join cpr on "
                          "nfnum=cprdocnum and nfserie=cprdocserie and nfparcod=cprparcod and "
                          "nfempparcod=cprempparcod join cprpg on cprpgcprcod=cprcod and "
                          "cprpgcprempparcod=cprempparcod and cprpgsta='A' join car on "
                          "nfpvcarcod=carcod left join par on carmotparcod=parcod where nfempparcod = %1 and "
                          "cast(nfpvcarcod as varchar(254)) like :0  group by nfpvcarcod,pardes having "
                          "nfpvcarcod>0 order by nfpvcarcod desc")
        .arg(empresa);
}

SqlComParametros SqlNotasTransporte(const FiltroNotasTransporte &f)
{
    MontagemSql s;
    s.texto = QStringLiteral(
        "select cast('' as char(1)) as check,nfcod,nfempparcod,nfnum,nfserie,nfparcod, cast(c.pardes as varchar(254)) as "
        "cliente ,nfdemi,nfvc,nfpvcarcod, cast(m.pardes as varchar(254)) as mot from nf join opnf on opnfnat='S' and "
        "nfopnfcod=opnfcod and (opnftopnfcod = 'VE') and (nfsta<>'EX') ");
    // Each condition is appended to the on clause of the opnf join. That is why the par joins can
    // only be added after the last condition.
    s.com(QStringLiteral(" and nfempparcod = ?"), f.empresa);
    s.codigo(QStringLiteral(" and nfnum = ?"), f.numero);
    if (!f.serie.trimmed().isEmpty())
        s.com(QStringLiteral(" and nfserie = ?"), f.serie.trimmed().left(4));
    s.codigo(QStringLiteral(" and nfparcod = ?"), f.cliente);
    s.codigo(QStringLiteral(" and nfmotcod = ?"), f.motorista);
    s.codigo(QStringLiteral(" and nfpvcarcod = ?"), f.carregamento);
    if (!f.qualquerData) {
        static const char *const colunas[] = {"nfdlan", "nfdemi", "nfdsai"};
        // A date type outside 0 to 2 falls back to the launch date: tipoData 5 filters on nfdlan.
        const int tipo = f.tipoData >= 0 && f.tipoData < int(std::size(colunas)) ? f.tipoData : 0;
        s.periodo(QLatin1String(colunas[tipo]), f.de, f.ate);
    }
    s.faixaValor(QStringLiteral("nfvc"), f.tipoValor, f.valor1, f.valor2);
    s.texto += QStringLiteral(" left join par c on c.parcod = nfparcod  left join par m on m.parcod = nfmotcod ");
    static const char *const ordem[] = {"nfdlan", "nfdemi", "nfdsai", "nfparcod", "nfpvcarcod"};
    // The sort choice falls back the same way. Invoice number, series and customer then break ties
    // between rows with equal keys.
    const int escolha = f.ordenacao >= 0 && f.ordenacao < int(std::size(ordem)) ? f.ordenacao : 0;
    s.texto += QStringLiteral(" order by ") + QLatin1String(ordem[escolha])
               + (f.crescente ? QString() : QStringLiteral(" desc")) + QStringLiteral(", nfnum, nfserie, nfparcod");
    return s;
}

void AlteraMotoristaNotas(int motorista, const std::vector<NotaTransporte> &notas, const void *dono)
{
    // When one update fails, the updates already made in this call are rolled back and the
    // exception goes on to the caller.
    TControleTransacao::IniciarTransacao(dono);
    try {
        for (const NotaTransporte &n : notas)
            ExecutaSQL(QStringLiteral("update nf set nfmotcod =:0 where nfcod =:1"), QVariantList{motorista, n.codigo});
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace kv
