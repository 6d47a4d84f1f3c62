#include "stock/ContagemCodigoBarras.h"

#include "core/RotinasGravacao.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

namespace kv {

// Keeps the current user's barcode count in two cached queries, the count header and its readings,
// each written through its own update object. grava stores a change at once and calls OnMudou
// whether the store succeeds or fails. The header's new-record and before-post handlers fill
// status, key, company, user and start time, so Inicia needs only Append and Post. abre reopens
// both queries on one count code, and Retoma, Inicia and the state accessors all rest on what it
// loaded.
ContagemCodigoBarras::ContagemCodigoBarras()
{
    QueryContagem.SetName(QStringLiteral("QueryContagem"));
    QueryContagem.SetDatabase(vuzov);
    QueryContagem.SetCachedUpdates(true);
    QueryContagem.SQL.SetText(QStringLiteral("select * from contagem where contagcod=:0"));
    // The header is written through these six columns and located by contagcod.
    DefineAtualizacao(USContagem, QStringLiteral("contagem"),
                      {QStringLiteral("contagcod"), QStringLiteral("contagempparcod"), QStringLiteral("contagusuparcod"),
                       QStringLiteral("contaginihorario"), QStringLiteral("contagfimhorario"),
                       QStringLiteral("contagsta")},
                      {QStringLiteral("contagcod")});
    QueryContagem.SetUpdateObject(&USContagem);
    DsContagem.SetDataSet(&QueryContagem);
    QueryContagem.OnNewRecord = [](TDataSet *d) {
        // Every new count starts with status "AB"; Finaliza later moves it to "FE".
        d->FieldByName(QStringLiteral("contagsta"))->SetAsString(QStringLiteral("AB"));
    };
    QueryContagem.BeforePost = [](TDataSet *d) {
        TField *codigo = d->FieldByName(QStringLiteral("contagcod"));
        // A key below 1 means none has been assigned yet, so one is drawn from the sequence. A key
        // already set is kept on later posts such as Finaliza's.
        if (codigo->AsInteger() < 1)
            codigo->SetAsInteger(RetornaValor(QStringLiteral("select nextval('contagem_contagcod_seq')")).toInt());
        // Company and user are stamped from the session on every post, Finaliza's edit included.
        d->FieldByName(QStringLiteral("contagempparcod"))->SetAsInteger(CodigoEmpresa);
        d->FieldByName(QStringLiteral("contagusuparcod"))->SetAsInteger(CodigoUsuario);
        // The start time is the count's start; finishing records the end.
        TField *inicio = d->FieldByName(QStringLiteral("contaginihorario"));
        if (inicio->IsNull())
            inicio->SetAsDateTime(DataHoraServidor());
    };

    QueryContagemI.SetName(QStringLiteral("QueryContagemI"));
    QueryContagemI.SetDatabase(vuzov);
    QueryContagemI.SetCachedUpdates(true);
    QueryContagemI.SQL.SetText(QStringLiteral("select * from contagemi where contagicontagcod=:0"));
    // Readings are only ever added.
    USContagemI.InsertSQL.SetText(QStringLiteral(
        "insert into contagemi (contagicontagcod, contagicodbar, contagiprocod, contagiqtde, contagicadhorario, "
        "contagiuvecod, contagiuvedes, contagiuveun, contagiuvemult) values (:contagicontagcod, :contagicodbar, "
        ":contagiprocod, :contagiqtde, :contagicadhorario, :contagiuvecod, :contagiuvedes, :contagiuveun, "
        ":contagiuvemult)"));
    QueryContagemI.SetUpdateObject(&USContagemI);
    DsContagemI.SetDataSet(&QueryContagemI);
}

ContagemCodigoBarras::~ContagemCodigoBarras() = default;

void ContagemCodigoBarras::abre(int contagem)
{
    // Both queries take the count code as their first parameter; closing before rebinding makes
    // AbreTabela read the rows again.
    for (TQuery *q : {&QueryContagem, &QueryContagemI}) {
        q->Close();
        q->Params[0].SetAsInteger(contagem);
        AbreTabela(q);
    }
    if (OnMudou)
        OnMudou();
}

void ContagemCodigoBarras::Retoma()
{
    const QVariantList aberta =
        RetornaValor(QStringLiteral("select contagcod,(select count(contagiprocod) from contagemi where "
                                    "contagicontagcod=contagcod) from contagem where contagsta='AB' and "
                                    "contagusuparcod=:0 order by contagcod limit 1"),
                     CodigoUsuario)
            .toList();
    // When the user has no open count the returned list is empty, value(0) converts to 0, and abre
    // is called with 0. Contagem then reports 0 whenever that read finds no row.
    abre(aberta.value(0).toInt());
}

int ContagemCodigoBarras::Contagem() const
{
    // 0 when the header is closed or empty; Aberta, and through it IncluiItem, rest on this.
    return QueryContagem.Active() && !QueryContagem.IsEmpty()
               ? QueryContagem.FieldByName(QStringLiteral("contagcod"))->AsInteger()
               : 0;
}

bool ContagemCodigoBarras::Aberta() const
{
    return Contagem() > 0
           && QueryContagem.FieldByName(QStringLiteral("contagsta"))->AsString().trimmed() == QLatin1String("AB");
}

int ContagemCodigoBarras::Itens() const
{
    return QueryContagemI.Active() ? QueryContagemI.RecordCount() : 0;
}

void ContagemCodigoBarras::grava(TDataSource &fonte)
{
    // OnMudou runs on both paths so the screen refreshes even after a failed store; the error is
    // then rethrown unchanged.
    try {
        GravaPendentes(&fonte, false);
    } catch (...) {
        if (OnMudou)
            OnMudou();
        throw;
    }
    if (OnMudou)
        OnMudou();
}

void ContagemCodigoBarras::Inicia()
{
    QueryContagem.Append();
    // The post runs BeforePost, which fills key, company, user and start time. grava stores the
    // row, and abre(Contagem()) reads it back by its new key.
    QueryContagem.Post();
    grava(DsContagem);
    abre(Contagem());
}

LeituraCodigoBarras ContagemCodigoBarras::LeCodigo(const QString &codigoBarras)
{
    const QVariantList linha =
        RetornaValor(QStringLiteral("select procod,prodes,uvedes,uvecod,uvemult,uveun,uvecodbar,substr(prodes,35,200) "
                                    "from pro join uve on procod=uveprocod and uvetipo='P' where uvecodbar=:0 "),
                     codigoBarras)
            .toList();
    LeituraCodigoBarras l;
    l.procod = linha.value(0).toInt();
    // A barcode with no packaging of type 'P' leaves the list empty and procod 0, so encontrado is
    // false and the other fields keep their defaults.
    l.encontrado = l.procod > 0;
    if (!l.encontrado)
        return l;
    l.prodes = linha.value(1).toString();
    l.uvedes = linha.value(2).toString();
    l.uvecod = linha.value(3).toInt();
    Decimal::fromVariant(linha.value(4), &l.uvemult);
    l.uveun = linha.value(5).toString();
    l.complemento = linha.value(7).toString();
    return l;
}

void ContagemCodigoBarras::IncluiItem(const QString &codigoBarras, const LeituraCodigoBarras &leitura,
                                      const QString &quantidade)
{
    // Returns without storing anything when no open count is shown or the barcode matched no
    // product.
    if (!Aberta() || !leitura.encontrado)
        return;
    // A quantity that is no whole number ("2,5") is refused, never stored
    // as 0; an empty one is none.
    const int qtde = InteiroDoCampo(quantidade.trimmed(), QStringLiteral("Qtde")).value_or(0);
    if (qtde < 0)
        throw EValorInvalido(ValorInvalidoCampo(QStringLiteral("Qtde")));
    // The multiplier is kept only when it is whole: 12 stays 12, while 2.5 is stored as 0.
    const Decimal multiplicador = leitura.uvemult == leitura.uvemult.round(0) ? leitura.uvemult : Decimal();
    QueryContagemI.Append();
    auto campo = [this](const char *nome) { return QueryContagemI.FieldByName(QLatin1String(nome)); };
    campo("contagicontagcod")->SetAsInteger(Contagem());
    campo("contagicodbar")->SetAsString(codigoBarras);
    campo("contagiprocod")->SetAsInteger(leitura.procod);
    campo("contagiqtde")->SetAsInteger(qtde);
    // The reading time comes from the server clock, not the workstation's.
    campo("contagicadhorario")->SetAsDateTime(DataHoraServidor());
    campo("contagiuvecod")->SetAsInteger(leitura.uvecod);
    campo("contagiuvedes")->SetAsString(leitura.uvedes);
    campo("contagiuveun")->SetAsString(leitura.uveun);
    campo("contagiuvemult")->SetAsDecimal(multiplicador);
    QueryContagemI.Post();
    grava(DsContagemI);
}

void ContagemCodigoBarras::Finaliza()
{
    QueryContagem.Edit();
    // Only status and end time change; the start time stays, because BeforePost fills it only when
    // it is null.
    QueryContagem.FieldByName(QStringLiteral("contagsta"))->SetAsString(QStringLiteral("FE"));
    QueryContagem.FieldByName(QStringLiteral("contagfimhorario"))->SetAsDateTime(DataHoraServidor());
    QueryContagem.Post();
    grava(DsContagem);
}

void ContagemCodigoBarras::Cancela()
{
    // Deletes the cached header row; grava then sends the deletion through USContagem.
    QueryContagem.Delete();
    grava(DsContagem);
}

} // namespace kv
