/*
 * Builds, stores, reloads and prints a correction letter for a goods note (nf tables) or a service
 * note (serv tables), chosen by DadosCarta.tipo. GeraCorrecoes turns the screen's current/new
 * pairs into Correcao records, each holding its description text and the UPDATE that applies it.
 * The usual path is CarregaValoresAtuais to fill the current values, then optionally
 * CarregaUltimaCarta to reopen the latest letter, then GravaCarta to apply and record it, then
 * ImprimeCarta. GravaCarta needs the partner fields set by LeParceiroNota, because the addressee's
 * corrections are keyed by them.
 */
#include "dfe/nfe/correction/CartaCorrecao.h"

#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"

#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <vector>

namespace kv::nfe {

namespace {

// Joins the old and the new value in each description, so a CEP change reads "No campo CEP do
// destinatário, onde se lê: 01000-000 leia-se: 02000-000".
const QString kLeiaSe = QStringLiteral(" leia-se: ");

// One addressee field: its item name in the letter, its description prefix, the column updated in
// cli for a customer or in par otherwise, and the CabecalhoCarta member holding its values.
struct CampoEndereco {
    const char *item;
    const char *prefixo;
    const char *colunaCli;
    const char *colunaPar;
    ParCampo CabecalhoCarta::*campo;
};

// The addressee's fields, in the order their corrections are numbered.
const CampoEndereco kEndereco[] = {
    {"ENDERECO_DESTINATARIO", "No campo Endereço do destinatário, onde se lê: ", "cliruaent", "parrua",
     &CabecalhoCarta::endereco},
    {"BAIRRO_DESTINATARIO", "No campo Bairro do destinatário, onde se lê: ", "clibaient", "parbai",
     &CabecalhoCarta::bairro},
    {"CEP_DESTINATARIO", "No campo CEP do destinatário, onde se lê: ", "clicepent", "parcep",
     &CabecalhoCarta::cep},
    {"FONE_DESTINATARIO", "No campo Fone do destinatário, onde se lê: ", "clifoneent", "parfone",
     &CabecalhoCarta::fone},
};

// Picks the nf tables when true and the serv tables otherwise, wherever the code chooses between
// them.
bool Mercadoria(const DadosCarta &d) { return d.tipo == TipoNotaCarta::Mercadoria; }

// The description is prefix + anterior + " leia-se: " + atual; the other arguments are stored
// unchanged.
Correcao Monta(const QString &item, const QString &itemDes, int itemCod, const QString &prefixo,
               const QString &anterior, const QString &atual, const QString &sql,
               const QVariantList &params)
{
    return Correcao{item, itemDes, itemCod, anterior, atual, prefixo + anterior + kLeiaSe + atual,
                    sql, params};
}

// A text field is corrected when a new text is typed and differs from the
// current one, case included.
bool Corrige(const ParCampo &p) { return !p.novo.isEmpty() && p.novo != p.atual; }

// Compares CSTs by number after trimming, so " 00" and "0" both give 0 and count as the same
// value; an empty or non-numeric text throws.
int CstInteiro(const QString &cst)
{
    bool ok = false;
    const int n = cst.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(cst));
    return n;
}

// Appends header corrections in a fixed order: address fields as listed in kEndereco, then
// freight, name, trade name and observation; GravaCarta numbers them in this order.
void GeraCabecalho(const DadosCarta &d, std::vector<Correcao> &out)
{
    const CabecalhoCarta &c = d.cabecalho;
    const QString cliente = QStringLiteral("cliente");
    for (const CampoEndereco &e : kEndereco) {
        const ParCampo &p = c.*(e.campo);
        if (!Corrige(p))
            continue;
        // The address goes to the customer's delivery columns when the partner is a customer, else
        // to the partner's own columns, matching where CarregaValoresAtuais read it from.
        const QString sql = d.cliente
            ? QStringLiteral("update cli set %1 = :0 where cliparcod =:1 ").arg(QLatin1String(e.colunaCli))
            : QStringLiteral("update par set %1 = :0 where parcod =:1 ").arg(QLatin1String(e.colunaPar));
        out.push_back(Monta(QLatin1String(e.item), cliente, d.parceiro, QString::fromUtf8(e.prefixo),
                            p.atual, p.novo, sql, {p.novo, d.parceiro}));
    }
    // A chosen freight type is always recorded, even when it repeats the
    // current one: the letter states it explicitly.
    if (!c.freteNovo.isEmpty()) {
        const QString sql = Mercadoria(d)
            ? QStringLiteral("update nf set nftipofrete = :0 where nfcod =:1 ")
            : QStringLiteral("update serv set servtipofrete = :0 where servcod =:1 ");
        out.push_back(Monta(QStringLiteral("TIPO_FRETE"), QStringLiteral("nf"), d.notaCod,
                            QStringLiteral("No campo Tipo de Frete, onde se lê: "), c.freteAtual,
                            c.freteNovo, sql, {c.freteNovo, d.notaCod}));
    }
    // Name and trade name belong to the partner, customer or not.
    if (Corrige(c.razao))
        out.push_back(Monta(QStringLiteral("RAZAO"), cliente, d.parceiro,
                            QStringLiteral("No campo Razão Social, onde se lê: "), c.razao.atual,
                            c.razao.novo, QStringLiteral("update par set pardes = :0 where parcod =:1 "),
                            {c.razao.novo, d.parceiro}));
    if (Corrige(c.fantasia))
        out.push_back(Monta(QStringLiteral("FANTASIA"), cliente, d.parceiro,
                            QStringLiteral("No campo Fantasia, onde se lê: "), c.fantasia.atual,
                            c.fantasia.novo, QStringLiteral("update par set parfan = :0 where parcod =:1 "),
                            {c.fantasia.novo, d.parceiro}));
    if (Corrige(c.obs)) {
        const QString sql = Mercadoria(d)
            ? QStringLiteral("update nf set nfobs = :0 where nfcod =:1 ")
            : QStringLiteral("update serv set servobs = :0 where servcod =:1 ");
        // The observation is keyed by the note's code and tagged with the table it lives in.
        out.push_back(Monta(QStringLiteral("OBS"), Mercadoria(d) ? QStringLiteral("nf") : QStringLiteral("serv"),
                            d.notaCod, QStringLiteral("No campo observação, onde se lê: "), c.obs.atual,
                            c.obs.novo, sql, {c.obs.novo, d.notaCod}));
    }
}

// Appends one CFOP correction and, for goods only, one CST correction per item row whose new value
// differs from its current one.
void GeraItens(const DadosCarta &d, std::vector<Correcao> &out)
{
    const bool merc = Mercadoria(d);
    for (const ItemCarta &i : d.itens) {
        // A new CFOP of zero or below means no CFOP is chosen for the row.
        if (i.cfopNovo > 0 && i.cfopNovo != i.cfopAtual) {
            // A service item is keyed by note and service product only, so
            // every row of that product gets the new CFOP.
            const QString sql = merc
                ? QStringLiteral("update nfi set nficfopcod = :0 where nfinfcod = :1 and nfiprocod = :2 and nfiuvecod = :3")
                : QStringLiteral("update servi set servicfopcod = :0 where serviservcod = :1 and serviproservcod = :2");
            QVariantList params{i.cfopNovo, d.notaCod, i.procod};
            // Goods rows are further keyed by the packaging code, so only the corrected packaging
            // of the product changes.
            if (merc)
                params << i.uvecod;
            const QString prefixo = (merc ? QStringLiteral("Produto:") : QStringLiteral("Serviço:"))
                + QString::number(i.procod) + QStringLiteral(". No campo CFOP, onde se lê: ");
            out.push_back(Monta(QStringLiteral("CFOP"), merc ? QStringLiteral("nfi") : QStringLiteral("servi"),
                                i.procod, prefixo, QString::number(i.cfopAtual), QString::number(i.cfopNovo),
                                sql, params));
        }
        // Service items never take a CST correction; a non-numeric CST on either side throws here,
        // before anything is written.
        if (merc && !i.cstNovo.isEmpty() && CstInteiro(i.cstNovo) != CstInteiro(i.cstAtual)) {
            out.push_back(Monta(QStringLiteral("CST_ICMS"), QStringLiteral("nfi"), i.procod,
                                QStringLiteral("Produto:") + QString::number(i.procod)
                                    + QStringLiteral(". No campo CST ICMS, onde se lê: "),
                                i.cstAtual, i.cstNovo,
                                QStringLiteral("update nfi set nficstcod = :0 where nfinfcod = :1 and nfiprocod = :2 and nfiuvecod = :3"),
                                {i.cstNovo, d.notaCod, i.procod, i.uvecod}));
        }
    }
}

} // namespace

// Header corrections come before item corrections; the vector's order becomes the nfcceiseq of the
// stored lines.
std::vector<Correcao> GeraCorrecoes(const DadosCarta &dados)
{
    std::vector<Correcao> out;
    GeraCabecalho(dados, out);
    GeraItens(dados, out);
    return out;
}

// Sets parceiro from the note and cliente to whether that partner also has a cli row; when the
// note is not found it returns false and leaves dados unchanged.
bool LeParceiroNota(DadosCarta &dados)
{
    const bool merc = Mercadoria(dados);
    auto q = AbreConsulta(merc ? QStringLiteral("select nfparcod, coalesce(cliparcod, 0) from nf "
                                                "left join cli on cliparcod = nfparcod where nfcod = :0")
                               : QStringLiteral("select servcliparcod, coalesce(cliparcod, 0) from serv "
                                                "left join cli on cliparcod = servcliparcod where servcod = :0"),
                          dados.notaCod);
    if (q->IsEmpty())
        return false;
    dados.parceiro = q->Fields()[0]->AsInteger();
    dados.cliente = q->Fields()[1]->AsInteger() > 0;
    return true;
}

// Fills every atual value of the header, leaving all novo values as they were.
bool CarregaValoresAtuais(DadosCarta &dados)
{
    if (!LeParceiroNota(dados))
        return false;
    const bool merc = Mercadoria(dados);
    // One row: the delivery address of a customer, the partner's own
    // address otherwise.
    auto q = AbreConsulta(
        QStringLiteral("select case when cliparcod > 0 then cliruaent else parrua end, "
                       "case when cliparcod > 0 then clibaient else parbai end, "
                       "case when cliparcod > 0 then clicepent else parcep end, "
                       "case when cliparcod > 0 then clifoneent else parfone end, "
                       "pardes, parfan, %1obs, %1tipofrete "
                       "from %1 left join par on parcod = %2 left join cli on cliparcod = %2 where %1cod = :0")
            .arg(merc ? QStringLiteral("nf") : QStringLiteral("serv"),
                 merc ? QStringLiteral("nfparcod") : QStringLiteral("servcliparcod")),
        dados.notaCod);
    CabecalhoCarta &c = dados.cabecalho;
    // Array order matches the first seven selected columns, so index i reads column i.
    ParCampo *campos[] = {&c.endereco, &c.bairro, &c.cep, &c.fone, &c.razao, &c.fantasia, &c.obs};
    for (int i = 0; i < 7; ++i)
        campos[i]->atual = q->Fields()[i]->AsString();
    // Any freight value but "C", empty and NULL included, is shown as "F".
    c.freteAtual = q->Fields()[7]->AsString() == QLatin1String("C") ? QStringLiteral("C") : QStringLiteral("F");
    return true;
}

// Clears every new value first, so a note without letters returns false with an empty form, and a
// reopened letter shows only what it contained.
bool CarregaUltimaCarta(DadosCarta &dados)
{
    CabecalhoCarta &c = dados.cabecalho;
    for (ParCampo *p : {&c.endereco, &c.bairro, &c.cep, &c.fone, &c.razao, &c.fantasia, &c.obs})
        p->novo.clear();
    c.freteNovo.clear();
    for (ItemCarta &i : dados.itens) {
        i.cfopNovo = 0;
        i.cstNovo.clear();
    }

    const bool merc = Mercadoria(dados);
    // The latest letter is the one with the highest nfcceseq; no letter gives a NULL that converts
    // to 0.
    const int ultima = RetornaValor(
                           merc ? QStringLiteral("select nfccecod from nfcce where nfccenfcod = :0 "
                                                 "order by nfcceseq desc limit 1")
                                : QStringLiteral("select nfccecod from nfcce where nfcceservcod = :0 "
                                                 "order by nfcceseq desc limit 1"),
                           dados.notaCod)
                           .toInt();
    if (ultima <= 0)
        return false;

    auto q = AbreConsulta(QStringLiteral("select nfcceiitem, nfcceiitemcod, nfcceivaloranterior, nfcceivaloratual "
                                         "from nfcce join nfccei on nfccecod = nfcceinfccecod "
                                         "where nfccecod = :0 order by nfcceiseq"),
                          ultima);
    // Marks the rows already given a CFOP or CST line of this letter, so two lines for one product
    // land on two different rows instead of the same one twice.
    std::vector<bool> cfopLevado(dados.itens.size(), false);
    std::vector<bool> cstLevado(dados.itens.size(), false);
    for (; !q->Eof(); q->Next()) {
        const QString item = q->FieldByName(QStringLiteral("nfcceiitem"))->AsString();
        const QString antes = q->FieldByName(QStringLiteral("nfcceivaloranterior"))->AsString();
        const QString novo = q->FieldByName(QStringLiteral("nfcceivaloratual"))->AsString();
        if (item == QLatin1String("TIPO_FRETE")) {
            c.freteAtual = antes == QLatin1String("C") ? QStringLiteral("C") : QStringLiteral("F");
            // A stored new freight other than "C" or "F" leaves no freight correction chosen.
            c.freteNovo = (novo == QLatin1String("C") || novo == QLatin1String("F")) ? novo : QString();
            continue;
        }
        bool achou = false;
        for (const CampoEndereco &e : kEndereco)
            if (item == QLatin1String(e.item)) {
                // Both values come from the letter, so the screen shows the letter's old value
                // even when the register has since changed.
                c.*(e.campo) = {antes, novo};
                achou = true;
            }
        if (achou)
            continue;
        if (item == QLatin1String("OBS")) {
            c.obs = {antes, novo};
            continue;
        }
        if (item != QLatin1String("CFOP") && item != QLatin1String("CST_ICMS"))
            continue;  // name and trade name are typed again when still wanted
        // A correction names the product only. The earlier letter applied
        // its value to one row of that product, so the row that now holds
        // that value is the one it corrected; another packaging of the
        // product, never corrected, keeps its own value.
        const int produto = q->FieldByName(QStringLiteral("nfcceiitemcod"))->AsInteger();
        const bool cfop = item == QLatin1String("CFOP");
        std::vector<bool> &levados = cfop ? cfopLevado : cstLevado;
        // Compares with the row's current value as text; CST is matched as typed, not as a number.
        auto guarda = [&](const ItemCarta &i) {
            return cfop ? QString::number(i.cfopAtual) : i.cstAtual;
        };
        // First choice: an unmarked row of the product already holding the letter's new value;
        // e.g. rows with CFOP 5102 and 5405 and a line "5102 to 5405" pick the 5405 row.
        int alvo = -1;
        for (size_t k = 0; k < dados.itens.size() && alvo < 0; ++k)
            if (dados.itens[k].procod == produto && !levados[k] && guarda(dados.itens[k]) == novo)
                alvo = int(k);
        // Second choice: the first unmarked row of the product; when no row is left the line is
        // dropped.
        for (size_t k = 0; k < dados.itens.size() && alvo < 0; ++k)
            if (dados.itens[k].procod == produto && !levados[k])
                alvo = int(k);
        if (alvo < 0)
            continue;
        ItemCarta &i = dados.itens[size_t(alvo)];
        levados[size_t(alvo)] = true;
        // The row's current value is set back to the letter's old value, so the reopened letter
        // compares against what it originally corrected.
        if (cfop) {
            i.cfopAtual = antes.toInt();
            i.cfopNovo = novo.toInt();
        } else {
            i.cstAtual = antes;
            i.cstNovo = novo;
        }
    }
    return true;
}

// Applies the corrections to the note and the register, then records the letter with its lines,
// all in one transaction; returns the new letter's code.
int GravaCarta(const DadosCarta &dados)
{
    const bool merc = Mercadoria(dados);
    // Generated before the transaction: a CST that is not a number fails
    // without touching anything.
    const std::vector<Correcao> correcoes = GeraCorrecoes(dados);
    int dono = 0;
    // dono records whether this call started the transaction, and is passed to the commit and
    // rollback calls.
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // The note's row is locked first: the letter number is a count of
        // its letters, and a second workstation must wait for this one's
        // letter before it counts.
        // Under that lock the note is read again: one cancelled or excluded
        // by another workstation since the screen loaded it takes no letter,
        // and neither its items nor the register are corrected.
        const QString trava = merc
            ? QStringLiteral("select coalesce(trim(nfsta), ''), nfnum from nf where nfcod = :0 for update")
            : QStringLiteral("select coalesce(trim(servsta), ''), servnfnum from serv where servcod = :0 for update");
        auto nota = AbreConsulta(trava, dados.notaCod);
        // Status "EX" counts as excluded; the message shows the note's number when the row exists,
        // its code when it does not.
        if (nota->IsEmpty() || nota->Fields()[0]->AsString() == QLatin1String("EX"))
            throw Exception(QStringLiteral("A nota %1 foi cancelada ou excluída por outra estação; "
                                           "a carta de correção não foi gravada.")
                                .arg(nota->IsEmpty() ? dados.notaCod : nota->Fields()[1]->AsInteger()));
        for (const Correcao &c : correcoes)
            ExecutaSQL(c.sqlAplica, c.paramsAplica);
        // The code comes from the sequence before any insert, so the lines and the header share
        // it.
        const int codigo = RetornaValor(QStringLiteral("select nextval('nfcce_nfccecod_seq')")).toInt();
        const QString conta = merc
            ? QStringLiteral("select count(nfcceseq) + 1  from nfcce where nfccenfcod = :0")
            : QStringLiteral("select count(nfcceseq) + 1  from nfcce where nfcceservcod = :0");
        // A note with two earlier letters gets number 3; the row lock taken above keeps two
        // workstations from counting the same number.
        const int numero = RetornaValor(conta, dados.notaCod).toInt();
        int seq = 0;
        // Lines are numbered 1, 2, 3, ... in the order GeraCorrecoes produced them;
        // CarregaUltimaCarta reads them back in this order.
        for (const Correcao &c : correcoes)
            ExecutaSQL(QStringLiteral(
                           "insert into nfccei (nfcceinfccecod, nfcceiitem, nfcceiitemcod, nfcceiitemdes, nfcceiseq, "
                           "nfcceinfccecodorigem, nfcceivaloranterior, nfcceivaloratual, nfcceidescricao) "
                           "values (:0, :1, :2, :3, :4, null, :5, :6, :7)"),
                       QVariantList{codigo, c.item, c.itemCod, c.itemDes, ++seq, c.anterior, c.atual,
                                    c.descricao});
        // The answer columns of the event stay NULL: nothing is transmitted here.
        ExecutaSQL(QStringLiteral("insert into nfcce (nfccecod, %1, nfcceseq, nfccecadusuparcod, nfccecadhorario) "
                                  "values (:0, :1, :2, :3, now())")
                       .arg(merc ? QStringLiteral("nfccenfcod") : QStringLiteral("nfcceservcod")),
                   QVariantList{codigo, dados.notaCod, numero, CodigoUsuario});
        TControleTransacao::ConfirmarTransacao(&dono);
        return codigo;
    } catch (...) {
        // Any failure, the note check included, undoes the updates and inserts already made and
        // passes the exception on.
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

// Runs the goods or the service letter report for the note; a code of zero or below prints
// nothing.
void ImprimeCarta(TipoNotaCarta tipo, int notaCod)
{
    if (notaCod <= 0)
        return;
    const QString usuario =
        RetornaValor(QStringLiteral("select parfan from par where parcod = :0"), CodigoUsuario).toString();
    // Builds a text such as " P_EMP=1 P_USU=<trade name> P_NFCOD=42", with the user's trade name
    // inserted as read.
    const QString parametros = QStringLiteral(" P_EMP=") + QString::number(CodigoEmpresa)
        + QStringLiteral(" P_USU=") + usuario + QStringLiteral(" P_NFCOD=") + QString::number(notaCod);
    ExecutaRelatorioJasper(tipo == TipoNotaCarta::Mercadoria ? QStringLiteral("th_carta_correcao_nfcce")
                                                             : QStringLiteral("th_carta_correcao_nfcce_serv"),
                           parametros, QStringLiteral("VIS"), QStringLiteral("N"));
}

} // namespace kv::nfe
