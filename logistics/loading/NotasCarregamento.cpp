/*
 * Builds the invoice statements of the assembly by invoices and writes an invoice's attachment to
 * a loading. The list and search builders return the SQL together with its values, numbered in the
 * order the pieces are appended. GravaCarregamentoNotas runs inside the caller's transaction: it
 * numbers a new loading and writes its two history rows, then attaches or detaches each invoice.
 * Attaching and detaching each change the invoice only through a conditional update with a
 * returning clause, and only a changed row goes on to write its history and its order's loading.
 */
#include "logistics/loading/NotasCarregamento.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "logistics/loading/Carregamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"

#include <QRegularExpression>

namespace kv {

namespace {

// These columns are shared by both halves of the list. The same columns appear in kAgrupa's group
// by, which folds the one row per item that the join with nfi yields into one row per invoice.
const QString kColunasLista = QStringLiteral(
    "nfnum,nfserie,nfempparcod,nfparcod,pardes,nfdemi,opnfcod,opnftopnfcod,nfvc,nfpesob,nfvol,nf_car_ordenacao,parfan,"
    "cast(cliruaent ||' '||clibaient as varchar(254))");
// The %1 receives the half's mark, so the grouped expression matches the first selected column
// exactly.
const QString kAgrupa = QStringLiteral(
    "group by cast('%1' as char(1)) ,nfnum,nfserie,nfempparcod,nfparcod,pardes,nfdemi,"
    "opnfcod,opnftopnfcod,nfvc,nfpesob,nfvol,nf_car_ordenacao,parfan,cast(cliruaent ||' '||clibaient as varchar(254)) ,"
    "mundes, munufsigla "
    "order by nfparcod,nfnum,nfserie");

// The municipality and state typed, when given.
struct FiltroMunicipio {
    QVariant municipio;
    QString uf;
};

// One half of the list: the loading's own invoices (marked) or the free ones.
// The typed municipality and state are values of the statement: each half
// binds its own copy as the next parameters of `c`.
QString parteLista(ConsultaNotas &c, bool proprias, int carregamento, const FiltroMunicipio &f)
{
    // Each value is appended to the shared list and named by its index: the first is ":0", the
    // next ":1", and so on.
    auto parametro = [&c](const QVariant &valor) {
        c.parametros << valor;
        return QStringLiteral(":") + QString::number(c.parametros.size() - 1);
    };
    QString filtroMunicipio;
    // The conditions are inserted right after "join mun on", so they become part of that inner
    // join's condition and drop the invoices whose customer lies elsewhere.
    if (f.municipio.isValid())
        filtroMunicipio += QStringLiteral("climuncodent=") + parametro(f.municipio) + QStringLiteral(" and ");
    if (!f.uf.isEmpty())
        filtroMunicipio += QStringLiteral("munufsigla=") + parametro(f.uf) + QStringLiteral(" and ");
    // The own half is marked 'X' and the free half blank. The screen reads this first column as
    // the check.
    const QString marca = proprias ? QStringLiteral("X") : QString();
    return QStringLiteral("select cast('") + marca + QStringLiteral("' as char(1)) as check,") + kColunasLista
           + QStringLiteral(" as end,mundes, munufsigla from nf "
                            "join nfi on nfinfnum = nfnum and nfinfserie = nfserie and nfinfparcod = nfparcod and "
                            "nfinfempparcod = nfempparcod "
                            "join pv on pvcod = nfippcod and pvempparcod = nfempparcod and pvca <> 'BL' "
                            "join opnf on opnfcod = nfopnfcod and opnfnat = 'S' ")
           + (proprias ? QString() : QStringLiteral("and opnftopnfcod <> 'AJ' "))
           + QStringLiteral("and nfsta <> 'EX' join par on nfparcod = parcod and ")
           + (proprias ? QStringLiteral("nfpvcarcod =") + QString::number(carregamento) + QLatin1Char(' ')
                       : QStringLiteral("((nfpvcarcod is null) or (nfpvcarcod = 0)) "))
           + QStringLiteral("join cli on cliparcod = nfparcod join mun on ") + filtroMunicipio
           + QStringLiteral("climuncodent=muncod ") + kAgrupa.arg(marca);
}

} // namespace

ConsultaNotas SqlNotasCarregamento(ModoNotas modo, int carregamento, const QString &municipio, const QString &uf)
{
    // The pattern refuses a sign or an inner blank that toInt would accept. toInt in turn refuses
    // a digit string too long for an int, such as "99999999999".
    static const QRegularExpression codigo(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression sigla(QStringLiteral("^[A-Za-z]{2}$"));
    const QString mun = municipio.trimmed();
    const QString estado = uf.trimmed().toUpper();
    FiltroMunicipio filtro;
    if (!mun.isEmpty()) {
        // Digits only, within an integer.
        bool cabe = false;
        const int cod = mun.toInt(&cabe);
        if (!cabe || !codigo.match(mun).hasMatch())
            throw Exception(QStringLiteral("Município inválido: ") + mun.left(20));
        filtro.municipio = cod;
    }
    if (!estado.isEmpty() && !sigla.match(estado).hasMatch())
        throw Exception(QStringLiteral("UF inválida: ") + estado.left(20));
    // This stays empty when no state was typed, and parteLista then adds no condition for it.
    filtro.uf = estado;

    ConsultaNotas c;
    switch (modo) {
    // The own half must be built first because parteLista numbers the parameters in call order.
    // With both a municipality and a state typed, the own half binds :0 and :1 and the free half
    // :2 and :3. The union also removes rows repeated between the halves.
    case ModoNotas::Edicao: {
        // The own half first: its parameters come first in the statement.
        const QString proprias = parteLista(c, true, carregamento, filtro);
        const QString livres = parteLista(c, false, carregamento, filtro);
        c.sql = QStringLiteral("select * from ( (") + proprias + QStringLiteral(") union (") + livres
                + QStringLiteral(") ) as tab ");
        break;
    }
    case ModoNotas::Insercao:
        c.sql = parteLista(c, false, carregamento, filtro);
        break;
    case ModoNotas::Consulta:
        c.sql = parteLista(c, true, carregamento, filtro);
        break;
    }
    return c;
}

ConsultaNotas SqlBuscaNotas(const FiltroBuscaNotas &f)
{
    ConsultaNotas c;
    QString filtros;
    if (!f.qualquerData) {
        // When the dates are given, they are the first two values, so this condition names :0 and
        // :1.
        filtros += QStringLiteral("and (Cast(%1 as date) between :%2 and :%3) ")
                       .arg(f.porSaida ? QStringLiteral("nfdsai") : QStringLiteral("nfdlan"))
                       .arg(c.parametros.size())
                       .arg(c.parametros.size() + 1);
        c.parametros << f.de << f.ate;
    }
    // Typed texts are values of the statement, never part of it.
    auto parametro = [&c](const QVariant &valor) {
        c.parametros << valor;
        return QStringLiteral(":") + QString::number(c.parametros.size() - 1);
    };
    const QString cliente = f.cliente.trimmed();
    if (!cliente.isEmpty()) {
        bool numero = false;
        // The customer box must read as a whole integer, otherwise the search is refused.
        const int codigo = cliente.toInt(&numero);
        if (!numero)
            throw Exception(QStringLiteral("Cliente inválido: ") + cliente.left(20));
        filtros += QStringLiteral("and nfparcod=") + parametro(codigo) + QLatin1Char(' ');
    }
    auto contem = [&](const QString &coluna, const QString &texto) {
        if (texto.trimmed().isEmpty())
            return;
        // The column is cast to text so that typed digits match any part of it: "12" matches
        // number 4120 as well as 12. The typed text passes through EscapaLike before the
        // surrounding '%' are added.
        filtros += QStringLiteral(" and (cast(") + coluna + QStringLiteral(" as varchar(254)) like ")
                   + parametro(QLatin1Char('%') + EscapaLike(texto.trimmed()) + QLatin1Char('%'))
                   + QStringLiteral(") ");
    };
    contem(QStringLiteral("nfnum"), f.numero);
    contem(QStringLiteral("nfvc"), f.valor);
    contem(QStringLiteral("nfpvcarcod"), f.carregamento);
    c.sql = QStringLiteral(
                "select cast('' as char(1)) as check,nfnum,nfserie,nfempparcod,nfparcod,pardes,nfdemi, "
                "opnfcod,opnftopnfcod,nfvc,nfpesob,nfvol,nf_car_ordenacao,parfan,cast(cliruacob ||' '||clibaicob as "
                "varchar(254)) as end from nf join nfi on nfinfnum = nfnum and nfinfserie = nfserie and nfinfparcod "
                "= nfparcod and nfinfempparcod = nfempparcod join pv on pvcod = nfippcod and pvempparcod = "
                "nfempparcod and pvca <> 'BL' join opnf on opnfcod = nfopnfcod and opnfnat = 'S' and opnftopnfcod "
                "<> 'AJ' and nfsta <> 'EX' join cli on cliparcod = nfparcod join par on nfparcod = parcod ")
            + filtros
            + QStringLiteral("group by cast('' as char(1)) ,nfnum,nfserie,nfempparcod,nfparcod,pardes,nfdemi, "
                             "opnfcod,opnftopnfcod,nfvc,nfpesob,nfvol,nf_car_ordenacao,parfan,cast(cliruacob ||' '||"
                             "clibaicob as varchar(254)) "
                             " order by nfnum");
    return c;
}

namespace {

QString statusNota(const NotaCarregamento &n)
{
    // The invoice's current status is read again here, so that the history row carries the status
    // it has when the row is written.
    return RetornaValor(QStringLiteral("select nfsta from nf where nfnum=:0 and nfserie =:1 and nfparcod =:2 and "
                                       "nfempparcod =:3"),
                        QVariantList{n.numero, n.serie, n.cliente, n.empresa})
        .toString();
}

void historicoNota(const NotaCarregamento &n, const QString &texto)
{
    // This is called after the invoice's own update, with the server's time and CodigoUsuario.
    ExecutaSQL(QStringLiteral("insert into nfs values (:0,:1,:2,:3,:4,:5,null,:7,:8) "),
               QVariantList{n.empresa, n.cliente, n.numero, n.serie, statusNota(n), DataHoraServidor(), texto,
                            CodigoUsuario});
}

int pedidoNota(const NotaCarregamento &n)
{
    // The invoice's order is read from its items.
    return RetornaValor(QStringLiteral("select distinct nfippcod from nfi where nfinfnum =:0 and nfinfserie =:1 and "
                                       "nfinfempparcod =:2 and nfinfparcod =:3"),
                        QVariantList{n.numero, n.serie, n.empresa, n.cliente})
        .toInt();
}

QVariant codigoOuNulo(int codigo)
{
    // A code of 0 or less becomes a typed null, so an invoice with no carrier or driver stores
    // NULL rather than 0.
    return codigo > 0 ? QVariant(codigo) : QVariant(QMetaType(QMetaType::Int));
}

} // namespace

void VinculaNota(int carregamento, int transportadora, int veiculo, int motorista, const NotaCarregamento &nota)
{
    // An invoice excluded since the list was read is not loaded; one listed
    // as free is attached only while no other loading has taken it. One
    // brought in with "Outras Notas" is moved here on purpose.
    const auto vinculada = AbreConsulta(
        QStringLiteral("update nf set nfpvcarcod = :0,nftranspcod = :1, nfveicod = :2, nfmotcod = :3, "
                       "nf_car_ordenacao =:4, nf_trocacar = 'S' where nfnum =:5 and nfserie =:6 and "
                       "nfempparcod =:7 and nfparcod =:8 and nfsta <> 'EX' and (cast(:9 as integer) = 0 or "
                       "coalesce(nfpvcarcod, 0) in (0, cast(:10 as integer))) returning nfnum"),
        QVariantList{carregamento, codigoOuNulo(transportadora), veiculo, codigoOuNulo(motorista), nota.ordem,
                     nota.numero, nota.serie, nota.empresa, nota.cliente, nota.livre ? 1 : 0, carregamento});
    // The returning clause yields no row when nothing was updated. The exception is raised inside
    // the caller's transaction, which then undoes what this save already wrote.
    if (vinculada->Eof())
        throw Exception(QStringLiteral("A nota fiscal ") + QString::number(nota.numero) + QStringLiteral(" série ")
                        + nota.serie.trimmed()
                        + QStringLiteral(" foi excluída ou colocada em outro carregamento por outra estação. "
                                         "Nada foi gravado; atualize a lista."));
    // The vehicle goes in as given, unlike the carrier and the driver, which pass through
    // codigoOuNulo.
    historicoNota(nota, QStringLiteral("Nota Fiscal inserida no carregamento ") + QString::number(carregamento));
    // The order of the invoice lies in the invoice's company.
    ExecutaSQL(QStringLiteral("update pv set pvcarcod = :0 where pvcod =:1 and pvempparcod =:2"),
               QVariantList{carregamento, pedidoNota(nota), nota.empresa});
}

void DesvinculaNota(int carregamento, const NotaCarregamento &nota)
{
    // Only while the invoice is still on this loading: another workstation
    // may have moved it to a loading of its own since the list was read, and
    // there it stays, with its order.
    const auto retirada = AbreConsulta(
        QStringLiteral("update nf set nfpvcarcod = null,nftranspcod = null, nfveicod = null, nfmotcod = null,"
                       "nf_car_ordenacao = null where nfnum =:0 and nfserie =:1 and nfempparcod =:2 and "
                       "nfparcod =:3 and nfpvcarcod =:4 returning nfnum"),
        QVariantList{nota.numero, nota.serie, nota.empresa, nota.cliente, carregamento});
    // When no row changed, neither the history nor the order is touched.
    if (retirada->Eof())
        return;
    historicoNota(nota, QStringLiteral("Nota Fiscal Retirada do carregamento ") + QString::number(carregamento));
    ExecutaSQL(QStringLiteral("update pv set pvcarcod = null where pvempparcod =:0 and pvcod =:1 "),
               QVariantList{nota.empresa, pedidoNota(nota)});
}

int GravaCarregamentoNotas(int carregamento, int empresa, bool inserindo, const QDateTime &data, int transportadora,
                           int veiculo, int motorista, const std::vector<NotaCarregamento> &notas)
{
    int numero = 0;
    if (inserindo) {
        // NumeraCarregamento is called only for a new loading. An edit returns 0 from this
        // function.
        numero = NumeraCarregamento(carregamento, empresa);
        // This one statement is executed twice, so a new loading gets both its 'MT' row and its
        // 'FT' row, with the same time.
        const QString historico = QStringLiteral("insert into cars (carscarcod,carscarempparcod,carscarsta,carsdhi,"
                                                 "carsobs,carsparcod) values (:0,:1,:2,:3,:4,:5)");
        ExecutaSQL(historico, QVariantList{carregamento, empresa, QStringLiteral("MT"), data,
                                           QStringLiteral("Carregamento Montado."), CodigoUsuario});
        ExecutaSQL(historico, QVariantList{carregamento, empresa, QStringLiteral("FT"), data,
                                           QStringLiteral("Carregamento faturado."), CodigoUsuario});
    }
    // A marked invoice is attached even when it is already on the loading, which rewrites its
    // carrier, vehicle, driver and delivery order. An unmarked invoice that was listed as free is
    // left untouched.
    for (const NotaCarregamento &n : notas) {
        if (n.marcada)
            VinculaNota(carregamento, transportadora, veiculo, motorista, n);
        else if (n.doCarregamento)
            DesvinculaNota(carregamento, n);
    }
    return numero;
}

} // namespace kv
