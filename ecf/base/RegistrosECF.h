#pragma once
// The fiscal printer's own tables kept in memory (tax rates, non-taxed
// totalizers, payment forms, managerial report kinds, non-fiscal receipt
// kinds, units of measure), each record in a list that owns it; the
// consumer of the next coupon, the coupon footer information and the
// enumerations the whole fiscal-printer layer shares.

#include "platform/db/Decimal.h"

#include <QChar>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

enum TRURoECFEstado {
    estNaoInicializada,  // driver not active
    estDesconhecido,     // active, state not read yet
    estLivre,
    estVenda,      // coupon open, selling
    estPagamento,  // coupon in payment
    estRelatorio,  // managerial report or linked coupon open
    estBloqueada,  // blocked until midnight after today's reduction Z
    estRequerZ,    // a previous day's reduction Z is due
    estRequerX,    // a reading X is due
    estNaoFiscal,  // non-fiscal receipt open
};
// The enumerator's own name ("estPagamento").
QString NomeEstadoECF(TRURoECFEstado estado);
// A coupon or non-fiscal receipt is open (selling, paying or registering).
inline bool CupomAbertoECF(int estado)
{
    return estado == estVenda || estado == estPagamento || estado == estNaoFiscal;
}

enum TRURoECFTipoBilhete {
    tbRodIntermun, tbFerIntermun, tbAquIntermun,
    tbRodInterest, tbFerInterest, tbAquInterest,
    tbRodInternac, tbFerInternac, tbAquInternac,
};

enum TRURoECFCHQEstado { chqIdle, chqPosicione, chqImprimindo, chqFimImpressao, chqRetire, chqAutenticacao };

// Document kinds pass through the layer by number (0 to 17 are the drivers'
// kinds); these two the base uses itself.
constexpr int kTipoDocumentoTodos = 18;
constexpr int kTipoDocumentoNenhum = 19;

// A list that owns its records: removing one, clearing or freeing the list
// frees them.
template <class T>
class TRURoECFLista
{
public:
    int Count() const { return int(m_itens.size()); }
    T *Objects(int i) const { return m_itens.at(size_t(i)).get(); }
    // Appends and answers the position (from 0).
    int Add(T *item)
    {
        m_itens.emplace_back(item);
        return Count() - 1;
    }
    void Delete(int i) { m_itens.erase(m_itens.begin() + i); }
    void Clear() { m_itens.clear(); }
    bool Vazia() const { return m_itens.empty(); }

protected:
    std::vector<std::unique_ptr<T>> m_itens;
};

// General number form of the records' text: up to 15 significant digits, no
// trailing zeros, the program's decimal separator, no thousands separator.
QString NumeroGeralECF(const kv::Decimal &valor);
// The reverse, raising kv::EConvertError for a text that is not a number.
kv::Decimal LerNumeroGeralECF(const QString &texto);

class TRURoECFAliquota
{
public:
    // Position (from 1) in the list it was last added to; one byte, so the
    // 256th rate of a list reads 0, as the printers' own tables never reach.
    quint8 Sequencia = 0;
    QString Indice;
    kv::Decimal Aliquota;  // percent: 18 is 18 %
    kv::Decimal Total;

    QChar Tipo() const { return m_tipo; }
    // "T" ICMS or "S" ISS; upper-cased, a blank gives "T"; anything else
    // raises ERURoECFErro and keeps the kind.
    void SetTipo(QChar tipo);

    void Assign(const TRURoECFAliquota &outra);
    QString AsString() const;
    void SetAsString(const QString &texto);

private:
    QChar m_tipo = QLatin1Char('T');
};

class TRURoECFAliquotas : public TRURoECFLista<TRURoECFAliquota>
{
public:
    // Appends and sets the rate's Sequencia to its position from 1.
    int Add(TRURoECFAliquota *aliquota);
};

class TRURoECFTotalizadorNaoTributado
{
public:
    QString Indice;  // "F1", "I1", "N1", "FS1", "IS1", "NS1" ...
    kv::Decimal Total;

    QChar Tipo() const { return m_tipo; }
    // Only "T" or "S", exactly.
    void SetTipo(QChar tipo);

private:
    QChar m_tipo = QLatin1Char('T');
};

class TRURoECFTotalizadoresNaoTributados : public TRURoECFLista<TRURoECFTotalizadorNaoTributado>
{
public:
    TRURoECFTotalizadorNaoTributado *New();
};

class TRURoECFFormaPagamento
{
public:
    QString Indice;
    QString Descricao;
    bool PermiteVinculado = true;
    kv::Decimal Total;
    QDateTime Data;  // the zero date until set
    QString Complemento;  // carried by AsString only

    TRURoECFFormaPagamento();
    void Assign(const TRURoECFFormaPagamento &outra);
    QString AsString() const;
    void SetAsString(const QString &texto);
};
using TRURoECFFormasPagamento = TRURoECFLista<TRURoECFFormaPagamento>;

class TRURoECFRelatorioGerencial
{
public:
    QString Indice;
    QString Descricao;
    int Contador = 0;

    void Assign(const TRURoECFRelatorioGerencial &outro);
    QString AsString() const;
    void SetAsString(const QString &texto);
};
using TRURoECFRelatoriosGerenciais = TRURoECFLista<TRURoECFRelatorioGerencial>;

class TRURoECFComprovanteNaoFiscal
{
public:
    QString Indice;
    QString Descricao;
    bool PermiteVinculado = true;
    QString FormaPagamento;  // Indice of the payment form it is tied to
    kv::Decimal Total;
    int Contador = 0;

    void Assign(const TRURoECFComprovanteNaoFiscal &outro);
    QString AsString() const;
    void SetAsString(const QString &texto);
};

class TRURoECFComprovantesNaoFiscais : public TRURoECFLista<TRURoECFComprovanteNaoFiscal>
{
public:
    // Replaces (and frees) the entry at the position.
    void SetObjects(int i, TRURoECFComprovanteNaoFiscal *item) { m_itens.at(size_t(i)).reset(item); }
};

class TRURoECFUnidadeMedida
{
public:
    QString Indice;
    QString Descricao;
};
using TRURoECFUnidadesMedida = TRURoECFLista<TRURoECFUnidadeMedida>;

// The consumer of the next coupon.
class TRURoECFConsumidor
{
public:
    TRURoECFConsumidor() { Zera(); }

    QString Nome() const { return m_nome; }
    QString Endereco() const { return m_endereco; }
    QString Documento() const { return m_documento; }

    void Zera();
    // Trims the three; refuses an empty document, and an address without a
    // name (ERURoECFErro, nothing stored); the data are then still to send.
    void AtribuiConsumidor(const QString &cpfCnpj, const QString &nome, const QString &endereco);
    bool Atribuido() const;
    // True once sent, or when nothing is recorded: False means recorded
    // and still to be sent.
    bool Enviado() const;
    // Written by the drivers once the data went to the printer.
    void SetEnviado(bool enviado) { m_enviado = enviado; }

private:
    QString m_nome;
    QString m_endereco;
    QString m_documento;
    bool m_enviado = false;
};

class TRURoECFRodapeRestaurante
{
public:
    bool Imprimir = false;
    int ECF = 0;
    int CER = 0;
    int COO = 0;
    QString Mesa;
    bool ContaCliente = false;
};

class TRURoECFRodapeNotaLegalDF
{
public:
    bool Imprimir = false;
    bool ProgramaDeCredito = false;
    kv::Decimal ValorICMS;
    kv::Decimal ValorISS;
};

class TRURoECFRodapeImposto
{
public:
    QString Texto;
    kv::Decimal ValorAproximado;
    kv::Decimal ValorAproximadoFederal;
    kv::Decimal ValorAproximadoEstadual;
    kv::Decimal ValorAproximadoMunicipal;
    bool ModoCompacto = false;
    QString Fonte;
    QString Chave;
};

class TRURoECFRodapeAbastecimento
{
public:
    kv::Decimal EncerranteInicial;
    int NumeroBico = 0;
    kv::Decimal Volume;
    kv::Decimal EncerranteFinal;
    bool Automatico = false;
    bool Manual = false;
};

// Fuel supplies of the coupon; the application adds them.
class TRURORodapeAbastecimentos : public TRURoECFLista<TRURoECFRodapeAbastecimento>
{
public:
    bool Imprimir = false;
};

// The coupon footer information the component turns into the footer.
class TRURoECFRodape
{
public:
    TRURoECFRodape() { Zera(); }

    QString MD5() const { return m_md5; }
    // A changed value loses its leading label ("MD-5:", "MD5:" or "MD5", in
    // any case); the rest is kept as given.
    void SetMD5(const QString &valor);

    QString Dav;
    QString DavFarm;
    QString NF;
    QString DavOs;
    QString PreVenda;
    QString Placa;
    QString QtdeKM;
    TRURoECFRodapeRestaurante Restaurante;
    bool CupomMania = false;
    bool MinasLegal = false;
    bool ParaibaLegal = false;
    TRURoECFRodapeNotaLegalDF NotaLegalDF;
    TRURoECFRodapeImposto Imposto;
    TRURORodapeAbastecimentos PostoCombustivel;

    // Clears what belongs to one coupon; the settings of the shop (MD5,
    // plate, programmes, table, tax text) stay.
    void Zera();

private:
    QString m_md5;
};
