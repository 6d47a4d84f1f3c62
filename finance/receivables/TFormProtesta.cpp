/*
 * Lists open receivable documents of types CRC and CRO in an editable grid and lets the user
 * record or reverse their protest. The constructor builds the widgets and binds the shared list
 * helper `Lista` to `QueryDoc`, `DBGrid1` and `StatusBar1`, and `FormShow` sets every date filter
 * to the server's date. `tbSelecionarClick` builds the statement from the shared filter panel and
 * the protest situation, then opens it and attaches the field handlers. In the grid, an "X" in the
 * `check` field marks a row, and typing a protest date sets that mark. `tbProtestarClick` and
 * `tbCartaClick` act only on the marked rows, and a successful protest or reversal reselects the
 * list.
 */
#include "finance/receivables/TFormProtesta.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookupGrid.h"
#include "finance/receivables/PainelBaixados.h"
#include "finance/receivables/ProtestoTitulos.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormProtesta *FormProtesta = nullptr;

TFormProtesta::TFormProtesta(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormProtesta"));
    SetCaption(QStringLiteral("Protesto de Títulos"));
    SetKeyPreview(true);
    resize(1100, 640);
    kv::PainelTituloEm(this, QStringLiteral("PROTESTO DE TÍTULOS [v16.01.15.01]"));
    ToolBar1 = kv::BarraPadrao(this, {}, 90, 36);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Selecionar"));
    tbProtestar = new TToolButton(ToolBar1, QStringLiteral("tbProtestar"), QStringLiteral("Protestar"));
    tbProtestar->SetHint(QStringLiteral("Baixa Parcelas Efetivadas"));
    tbProtestar->SetEnabled(false);
    tbCarta = new TToolButton(ToolBar1, QStringLiteral("tbCarta"), QStringLiteral("Impr.Carta.Protesto"));
    tbCarta->SetVisible(false);
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    tbSair->SetHint(QStringLiteral("Retorna"));
    Filtro = kv::CriaPainelProtesto(this, "Cliente");
    // Index 0 lists documents not yet protested and index 1 lists protested ones; `Protestados`
    // reads index 1.
    RGSituacao = kv::EscolhaEm(Filtro.grupo, "RGSituacao", "Situação",
                               {QStringLiteral("Não Protestado"), QStringLiteral("Protestado")}, 0, 840, 16, 200, 1);
    DTPProtesto1 = kv::DataEm(Filtro.grupo, "DTPProtesto1", 620, 104);
    DTPProtesto2 = kv::DataEm(Filtro.grupo, "DTPProtesto2", 740, 104);
    CheckQualquerProtesto = kv::CaixaEm(Filtro.grupo, "CheckQualquerProtesto", "Qualquer Data", 860, 104, 120);
    // This runs before the handler is attached, so the form opens with index 0: the protest-date
    // filters and the letter button stay hidden.
    RGSituacaoClick();

    QueryDoc.SetName(QStringLiteral("QueryDoc"));
    QueryDoc.SetDatabase(vuzov);
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsDoc, 0, 0, 0, 0,
                          {{"check", " "},
                           {"docdevparcod", "Cód.Cliente"},
                           {"devpardes", "Cliente"},
                           {"nf", "NF"},
                           {"docsta", "Status"},
                           {"docdemi", "Dt.Emissão"},
                           {"docdvenc", "Dt.Venc"},
                           {"docv", "Valor"},
                           {"doc_valor_protesto", "Vl.Protesto"},
                           {"doc_orgao_protesto", "Órgão.Protesto"},
                           {"docprotestodt", "Dt.Protesto"},
                           {"doc_cart_codigo", "Cód.Carteira"},
                           {"cart_descricao", "Carteira"},
                           {"doctipo", "Tipo"},
                           {"docbancod", "Cód.Banco"},
                           {"docag", "Agência"},
                           {"doccc", "Ct.Corrente"},
                           {"docnum", "Documento"},
                           {"docdlan", "Dt.Lançamento"},
                           {"vendparcod", "Cód.Vend"},
                           {"vendpardes", "Vendedor"}});
    DBGrid1->SetAlign(alClient);
    // Column 0 is the mark and is skipped. Indexes 8 to 11 (protest value, agency, protest date,
    // portfolio code) stay editable and every other column is read-only.
    for (int i = 1; i < DBGrid1->ColumnCount(); ++i)
        DBGrid1->Columns(i)->SetReadOnly(i < 8 || i > 11);
    StatusBar1 = kv::BarraEstadoEm(this, {200, 200});
    Lista.Query = &QueryDoc;
    Lista.Grade = DBGrid1;
    Lista.Status = StatusBar1;
    Lista.Rotulo = QStringLiteral("Total títulos a protestar");
    Lista.Prepara(DsDoc);

    RGSituacao->OnClick = [this](TObject *) { RGSituacaoClick(); };
    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbProtestar->OnClick = [this](TObject *s) { tbProtestarClick(s); };
    tbCarta->OnClick = [this](TObject *s) { tbCartaClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

TFormProtesta::~TFormProtesta()
{
    // The global pointer is cleared only when it still refers to this instance, so destroying
    // another instance leaves it alone.
    if (FormProtesta == this)
        FormProtesta = nullptr;
}

void TFormProtesta::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Today comes from the server, not the local clock, so the default range matches the database
    // dates.
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d : {Filtro.DTP1, Filtro.DTP2, DTPProtesto1, DTPProtesto2})
        d->SetDate(hoje);
}

bool TFormProtesta::Protestados() const
{
    return RGSituacao->ItemIndex() == 1;
}

void TFormProtesta::RGSituacaoClick()
{
    // The protest-date range and its "any date" box only filter protested documents, so they are
    // shown only for index 1.
    for (QWidget *w : std::initializer_list<QWidget *>{DTPProtesto1, DTPProtesto2, CheckQualquerProtesto})
        w->setVisible(Protestados());
    tbCarta->SetVisible(Protestados());
}

void TFormProtesta::tbSelecionarClick(TObject *)
{
    kv::ComAviso([&] {
        QVariantList valores;
        // The empty `check` column holds the mark. `nf` appends the instalment when one is
        // present, so invoice 123 with instalment "2" reads "123-2". The conditions exclude
        // written-off documents and the statuses EX and RN.
        QString sql = QStringLiteral(
            "select cast('' as char(1)) as check, doccod, docempparcod, docdevparcod, dev.pardes as devpardes, "
            "doc_notafiscal || case when doctipo in ('CRC','CRO') and trim(coalesce(docparc,'')) <> '' then '-' || "
            "docparc else '' end as nf, docsta, docdemi, docdvenc, docv, doc_valor_protesto, doc_orgao_protesto, "
            "docprotestodt, doc_cart_codigo, cart_descricao, doctipo, docbancod, docag, doccc, docnum, "
            "cast(docdlan as date) as docdlan, rcaparcod as vendparcod, vend.pardes as vendpardes, doctccod, docdpag, "
            "docdsta, docfunparcod, docprotestousuparcod from doc left join par dev on dev.parcod = docdevparcod "
            "left join rca on rcaparcod = docrcaparcod left join par vend on vend.parcod = rcaparcod left join "
            "carteiras on cart_codigo = doc_cart_codigo where doctipo in ('CRC','CRO') and docdbai is null and "
            "docsta not in ('EX','RN') and not f_doc_baixado(docsta)");
        // The panel's conditions append their values to `valores`, and the parameters are numbered
        // by position in that list.
        sql += kv::CondicoesBaixados(Filtro.Filtro(), valores);
        if (!Protestados()) {
            sql += QStringLiteral(" and docprotestodt is null");
        } else {
            sql += QStringLiteral(" and docprotestodt is not null");
            if (!CheckQualquerProtesto->Checked()) {
                valores << DTPProtesto1->Date() << DTPProtesto2->Date();
                // The two dates take the next free indexes: if the panel added three values, the
                // range becomes ":3 and :4".
                sql += QStringLiteral(" and cast(docprotestodt as date) between :%1 and :%2")
                           .arg(valores.size() - 2)
                           .arg(valores.size() - 1);
            }
        }
        sql += QStringLiteral(" order by docdvenc,docnum");
        Lista.Abre(sql, valores, tbProtestar);
        for (const char *c : {"docv", "doc_valor_protesto"})
            QueryDoc.FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        // The same button protests in situation 0 and reverses in situation 1; `tbProtestarClick`
        // chooses the action from `Protestados` as well.
        tbProtestar->SetCaption(Protestados() ? QStringLiteral("Estornar") : QStringLiteral("Protestar"));
        // A protest date typed marks its row; clearing it unmarks the row.
        QueryDoc.FieldByName(QStringLiteral("docprotestodt"))->OnChange = [this](TField *data) {
            QueryDoc.FieldByName(QStringLiteral("check"))
                ->SetAsString(data->IsNull() ? QStringLiteral(" ") : QStringLiteral("X"));
        };
        // After each posted grid edit the status-bar total is recomputed, so marks set by typing a
        // date are counted.
        QueryDoc.AfterPost = [this](TDataSet *) { Lista.MostraTotal(); };
        // The portfolio code typed in the grid fills its description; the
        // fields exist once the list was opened.
        if (!LookupsGrade) {
            // The lookup is created only on the first selection and reused for later ones.
            LookupsGrade = std::make_unique<TCriadorLookupGrid>(DBGrid1);
            LookupsGrade->AdicionarColuna(
                DBGrid1->Columns(11),
                [](QObject *, int, quint8 tipo, QString &sql) {
                    // Type 1 returns the description for the exact code `:0`. Any other type lists
                    // codes whose text matches `:0` with Like, ordered by code.
                    sql = tipo == 1 ? QStringLiteral("select cart_descricao from carteiras where cart_codigo=:0")
                                    : QStringLiteral("Select cart_codigo as codigo,cart_descricao as descricao from "
                                                     "carteiras where cast(cart_codigo as varchar(254)) Like :0 order "
                                                     "by cart_codigo");
                },
                {QueryDoc.FieldByName(QStringLiteral("cart_descricao"))});
        }
    });
}

void TFormProtesta::MarcarLinha()
{
    Lista.MarcaLinha();
}


std::vector<int> TFormProtesta::Marcados()
{
    std::vector<int> marcados;
    if (!QueryDoc.Active())
        return marcados;
    // A pending edit is posted first, so a mark typed on the current row is counted.
    if (QueryDoc.State() != dsBrowse)
        QueryDoc.Post();
    const TField *marca = QueryDoc.FieldByName(QStringLiteral("check"));
    const TField *codigo = QueryDoc.FieldByName(QStringLiteral("doccod"));
    // Rows run from 1 to RecordCount, and the code of each row marked "X" is collected.
    for (int r = 1; r <= QueryDoc.RecordCount(); ++r)
        if (QueryDoc.ValueAt(r, marca).toString() == QLatin1String("X"))
            marcados.push_back(QueryDoc.ValueAt(r, codigo).toInt());
    return marcados;
}

void TFormProtesta::tbProtestarClick(TObject *)
{
    if (!QueryDoc.Active())
        return;
    // The pending edit is posted before the walk so the row being edited is read with its typed
    // values.
    if (QueryDoc.State() != dsBrowse)
        QueryDoc.Post();
    std::vector<kv::LinhaProtesto> linhas;
    // This walks the dataset with its cursor, so the cursor ends past the last row.
    for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next()) {
        if (QueryDoc.FieldByName(QStringLiteral("check"))->AsString() != QLatin1String("X"))
            continue;
        kv::LinhaProtesto l;
        l.Documento = QueryDoc.FieldByName(QStringLiteral("doccod"))->AsInteger();
        l.Parceiro = QueryDoc.FieldByName(QStringLiteral("devpardes"))->AsString();
        l.Valor = QueryDoc.FieldByName(QStringLiteral("docv"))->AsDecimal();
        // Nullable fields are copied only when present; otherwise the line keeps its default
        // value.
        if (const TField *v = QueryDoc.FieldByName(QStringLiteral("doc_valor_protesto")); !v->IsNull())
            l.ValorProtesto = v->AsDecimal();
        l.Orgao = QueryDoc.FieldByName(QStringLiteral("doc_orgao_protesto"))->AsString();
        if (const TField *d = QueryDoc.FieldByName(QStringLiteral("docprotestodt")); !d->IsNull())
            l.DataProtesto = d->AsDateTime().date();
        if (const TField *c = QueryDoc.FieldByName(QStringLiteral("doc_cart_codigo")); !c->IsNull())
            l.Carteira = c->AsInteger();
        linhas.push_back(l);
    }
    // The action stops when the `docv` sum over marked rows equals an empty Decimal, which happens
    // when no row is marked.
    if (kv::SomaMarcados(QueryDoc, "docv") == kv::Decimal()) {
        Mensagem(QStringLiteral("Selecione ao menos um título."), 8);
        return;
    }
    const bool estorno = Protestados();
    // Only a protest is validated. A non-empty text from `FaltasProtesto` is shown and nothing is
    // written.
    if (!estorno) {
        const QString faltas = kv::FaltasProtesto(linhas);
        if (!faltas.isEmpty()) {
            Mensagem(faltas, 4);
            return;
        }
    }
    const QString pergunta = estorno ? QStringLiteral("Número de títulos a estornar: %1. Prosseguir com estorno?")
                                     : QStringLiteral("Número de títulos a protestar: %1. Prosseguir protesto?");
    // The action proceeds only when the question returns 6; the count shown is the number of
    // marked rows.
    if (Mensagem(pergunta.arg(linhas.size()), 16) != 6)
        return;
    // If either call throws, its message is shown and the list stays as it was, so the marks
    // survive for another try.
    try {
        if (estorno) {
            std::vector<int> documentos;
            for (const auto &l : linhas)
                documentos.push_back(l.Documento);
            kv::EstornaProtesto(this, documentos);
        } else {
            kv::GravaProtesto(this, linhas, FuncionarioUsuario().toInt());
        }
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        return;
    }
    // Reopening moves the processed documents to the other situation and clears every mark.
    tbSelecionarClick(nullptr);
}

void TFormProtesta::tbCartaClick(TObject *)
{
    // `Marcados` posts any pending edit and returns the `doccod` of each marked row, or an empty
    // list when the query is closed.
    const std::vector<int> marcados = Marcados();
    if (marcados.empty()) {
        Mensagem(QStringLiteral("Selecione ao menos um título."), 4);
        return;
    }
    kv::ComAviso([&] { kv::ImprimeCartaProtesto(marcados); });
}
