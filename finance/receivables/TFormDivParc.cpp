/*
 * Builds the instalment-split dialog: a collection-type code with its lookup, the first due date
 * starting at the server's current time, an interval in days starting at 30 and a
 * same-day-of-month check box. OK only sets the modal result. The close query then keeps the
 * dialog open while the type is empty or the interval is not a whole number from 1 to 31, showing
 * a message and putting focus on the field to correct.
 */
#include "finance/receivables/TFormDivParc.h"

#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QRegularExpressionValidator>

TFormDivParc::TFormDivParc(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormDivParc"));
    SetCaption(QStringLiteral("Dividir Parcelas"));
    resize(420, 200);
    const kv::CodigoBusca tipo = kv::CodigoComLookup(
        this, "EditTCCod", "Tipo de Cobrança", 8, 8,
        [](QObject *, quint8 qual, QString &sql) {
            // Kind 1 reads the description of the typed code. Any other kind builds the search
            // list, which also shows whether the type settles documents automatically and whether
            // it posts to the cash book, each as a 20-character label or "-".
            sql = qual == 1 ? QStringLiteral("select tcdes from tc where tccod=:0")
                            : QStringLiteral("select tccod,tcdes,(case when tcbaidoc='S' then cast('BAIXA AUTOMATICA' "
                                             "as char(20)) else cast('-' as char(20)) end) as tcbaidoc,(case when "
                                             "tclancx='S' then cast('LANC NO CAIXA' as char(20)) else cast('-' as "
                                             "char(20)) end) as tclancx from tc where tcdes like :0 order by tcdes");
        });
    EditTCCod = tipo.codigo;
    EditTCDes = tipo.descricao;
    bbTC = tipo.botao;
    EditTCCod->SetMaxLength(3);
    // Only digits, at most three. The pattern \d* also accepts an empty text, and the close query
    // catches that case.
    EditTCCod->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), EditTCCod));
    kv::RotuloEm(this, "Vencimento 1a Parcela", 8, 56);
    DtVenc = kv::DataEm(this, "DtVenc", 8, 72);
    DtVenc->SetDateTime(DataHoraServidor());
    kv::RotuloEm(this, "Intervalo de dias", 160, 56);
    EditDias = new TEdit(this);
    EditDias->SetName(QStringLiteral("EditDias"));
    EditDias->SetBounds(160, 72, 60, 22);
    EditDias->SetText(QStringLiteral("30"));
    CheckMesmodia = kv::CaixaEm(this, "CheckMesmodia", "Mesmo dia do Mês", 240, 74, 160);
    bbOK = new TBitBtn(this, QStringLiteral("&OK"));
    bbOK->SetName(QStringLiteral("bbOK"));
    bbOK->SetBounds(160, 150, 90, 28);
    // Only sets the modal result. The checks run in FormCloseQuery, so a refused close leaves the
    // dialog open with the typed values.
    bbOK->OnClick = [this](TObject *) { SetModalResult(mrOk); };
    OnCloseQuery = [this](TObject *s, bool &pode) { FormCloseQuery(s, pode); };
}

void TFormDivParc::FormCloseQuery(TObject *, bool &CanClose)
{
    if (EditTCCod->Text().trimmed().isEmpty()) {
        CanClose = false;
        Mensagem(QStringLiteral("Informe o Tipo de Cobrança."), 4);
        EditTCCod->setFocus();
        return;
    }
    int dias = 0;
    // Text that is not a whole number, such as "3a" or an empty edit, stops the close here. "15"
    // gives 15 and goes on to the range check.
    if (!kv::LeInteiroDigitado(EditDias->Text(), &dias)) {
        CanClose = false;
        Mensagem(ValorInvalidoCampo(QStringLiteral("Intervalo de dias")), 4);
        EditDias->setFocus();
        return;
    }
    // 0 or 45 stops the close, while 1 and 31 pass. There is no return because this is the last
    // check.
    if (dias < 1 || dias > 31) {
        CanClose = false;
        Mensagem(QStringLiteral("O intervalo deve estar entre 01 a 31. Proceda a correção."), 4);
        EditDias->setFocus();
    }
}
