/*
 * Lets the user pick a month and mark some of the company's fiscal printers, then imports each
 * marked printer's Sintegra records for that month. The printers are read into QECF, a cached
 * query that only holds the marks. Marks are toggled from the grid by double click, space or the
 * mark column's title. The Importar button walks the marked rows, calls kv::ImportaSintegraECF
 * once per serial with the first day of the chosen month, and shows all result lines in one
 * message.
 */
#include "counter/coupon/TFormImportaECF.h"

#include "core/ComponentesDiversos.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "counter/coupon/ImportacaoSintegra.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TelasPosMontagem.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QApplication>
#include <QScopeGuard>

TFormImportaECF *FormImportaECF = nullptr;

TFormImportaECF::TFormImportaECF(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormImportaECF"));
    SetCaption(QStringLiteral("Importar dados ECF"));
    resize(520, 400);
    ToolBar1 = kv::BarraTela(this);
    tbNovo = kv::BotaoBarra(ToolBar1, "tbNovo", QStringLiteral("&Importar"), QStringLiteral("Insere novo registro"));
    tbAjuda = kv::BotaoBarra(ToolBar1, "tbAjuda", QStringLiteral("A&juda"));
    tbSair = kv::BotaoBarra(ToolBar1, "tbSair", QStringLiteral("&Sair"));
    auto *painel = new TPanel(this);
    painel->SetAlign(alTop);
    painel->SetHeight(56);
    auto *mes = new TLabel(painel, QStringLiteral("Mês"));
    mes->SetBounds(8, 4, 60, 16);
    ComboMes = new TComboBox(painel);
    ComboMes->SetName(QStringLiteral("ComboMes"));
    ComboMes->SetStyle(csDropDownList);
    ComboMes->SetItems({QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                        QStringLiteral("Abril"), QStringLiteral("Maio"), QStringLiteral("Junho"),
                        QStringLiteral("Julho"), QStringLiteral("Agosto"), QStringLiteral("Setembro"),
                        QStringLiteral("Outubro"), QStringLiteral("Novembro"), QStringLiteral("Dezembro")});
    ComboMes->SetBounds(8, 22, 140, 22);
    auto *ano = new TLabel(painel, QStringLiteral("Ano"));
    ano->SetBounds(160, 4, 60, 16);
    EditAno = new TEdit(painel);
    EditAno->SetName(QStringLiteral("EditAno"));
    EditAno->SetBounds(160, 22, 60, 22);
    // Placeholder year only; FormCreate replaces it with the year of the previous month before the
    // form is shown.
    EditAno->SetText(QStringLiteral("1900"));

    kv::PreparaLista(QECF, DsECF, "QECF");
    // Cached updates keep every toggled mark in the client cache, so marking a printer never
    // writes to the ecf table.
    QECF.SetCachedUpdates(true);
    // Every row starts with a one-character blank chk column; tbNovoClick imports only rows whose
    // chk reads "X". The only parameter is the company code set in FormCreate.
    QECF.SQL.SetText(QStringLiteral("select cast(' ' as varchar(1)) as chk, ecfnumserie from "
                                    "ecf where ecfempparcod=:0"));
    DBGrid1 = kv::GradeLista(this, "DBGrid1", DsECF, alClient, 0);
    kv::AdicionaColunas(DBGrid1, {{"chk", " ", 20}, {"ecfnumserie", "Número de série", 300}});

    // The marks live in the cache: rows are never added or deleted.
    QECF.BeforeDelete = [this](TDataSet *d) { QECFBeforeDelete(d); };
    QECF.OnNewRecord = [this](TDataSet *d) { QECFBeforeDelete(d); };
    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(38); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnKeyPress = [this](TObject *s, QChar &k) { DBGrid1KeyPress(s, k); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    OnKeyDown = [this](QObject *, quint16 &key, int) {
        if (key == Qt::Key_Escape)
            Close();
    };
}

TFormImportaECF::~TFormImportaECF()
{
    // The global is cleared only when it still points at this instance, so destroying a second
    // instance leaves the registered form's pointer intact.
    if (FormImportaECF == this)
        FormImportaECF = nullptr;
}

void TFormImportaECF::FormCreate(TObject *)
{
    // Defaults to the month before the import clock's date: on 15/01/2026 that gives December
    // 2025, so item index 11 and year 2025.
    const QDate anterior = kv::AgoraImportacaoECF().date().addMonths(-1);
    // QDate months run 1..12 and the combo's items 0..11, hence the minus one.
    ComboMes->SetItemIndex(anterior.month() - 1);
    EditAno->SetText(QString::number(anterior.year()));
    QECF.Close();
    // Lists only the printers of the session's company.
    QECF.Params[0].SetValue(CodigoEmpresa);
    AbreTabela(&QECF);
}

void TFormImportaECF::DBGrid1DblClick(TObject *)
{
    kv::AlternaMarca(&QECF, QStringLiteral("chk"));
}

void TFormImportaECF::DBGrid1KeyPress(TObject *, QChar &Key)
{
    if (Key == u' ') {
        // The key is cleared once the mark is toggled, so the grid does not also receive the
        // space.
        Key = QChar();
        kv::AlternaMarca(&QECF, QStringLiteral("chk"));
    }
}

void TFormImportaECF::DBGrid1TitleClick(TColumn *Column)
{
    if (Column->FieldName() == QLatin1String("chk")) {
        // The wait window is closed by the scope guard even if marking all rows throws.
        Aguarde(2);
        const auto fecha = qScopeGuard([] { FechaAguarde(); });
        kv::MarcaTodas(&QECF, Column, QStringLiteral("chk"));
    } else if (QECF.Active() && QECF.FindField(Column->FieldName())) {
        kv::BuscaNaColuna(&QECF, Column->FieldName(), Column->Title()->Caption(), QStringLiteral("Busca de Parcelas"),
                          QStringLiteral("ECF não encontrado."));
    }
}

void TFormImportaECF::QECFBeforeDelete(TDataSet *)
{
    // Abort cancels the delete, or the insert when called from OnNewRecord, so the row set stays
    // exactly as loaded.
    Abort();
}

void TFormImportaECF::tbNovoClick(TObject *)
{
    QStringList linhas;
    if (QECF.Active()) {
        for (QECF.First(); !QECF.Eof(); QECF.Next()) {
            if (QECF.FieldByName(QStringLiteral("chk"))->AsString() != QLatin1String("X"))
                continue;
            bool ok = false;
            // The year and month are checked inside the loop, so with no marked rows a bad year
            // raises nothing and the message is empty.
            const int ano = EditAno->Text().trimmed().toInt(&ok);
            // A year that does not parse becomes 0, which QDate rejects; with "abc" the exception
            // quotes 'abc'. A month index of -1 gives month 0, which is also rejected.
            const QDate data(ok ? ano : 0, ComboMes->ItemIndex() + 1, 1);
            if (!data.isValid())
                throw Exception(QStringLiteral("'%1' não é uma data válida").arg(EditAno->Text()));
            QString resultado;
            kv::ImportaSintegraECF(QECF.FieldByName(QStringLiteral("ecfnumserie"))->AsString(), resultado, data);
            // The first two characters of each printer's result are dropped; the rest becomes one
            // line of the final message, in grid order.
            linhas << resultado.mid(2);
        }
    }
    Mensagem(linhas.join(u'\n'), 4);
}
