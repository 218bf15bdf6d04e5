#pragma once

#include <QStringList>
#include <QVariant>

#include <vector>

namespace norva::report {

// The rows a report prints, read forward once per generation. Fields are resolved to an
// index once; the generator peeks at the next row to see where groups break.
class Pipeline
{
public:
    virtual ~Pipeline() = default;

    // Positions on the first row; false when there is none.
    virtual bool first() = 0;
    // Moves to the next row; false (and eof) past the last one.
    virtual bool next() = 0;
    virtual bool eof() const = 0;
    // Whether a row follows the current one.
    virtual bool hasNext() = 0;

    virtual int fieldIndex(const QString &name) const = 0; // -1 when missing
    virtual QVariant value(int field) const = 0;           // current row
    virtual QVariant peekValue(int field) = 0;             // next row; invalid after the last

    // Row count when known cheaply (progress), else -1; index of the current row.
    virtual int rowCount() const { return -1; }
    virtual int position() const = 0;

    QVariant value(const QString &name) const;
};

// Rows held in memory: tests, fixtures and small listings.
class TablePipeline : public Pipeline
{
public:
    TablePipeline() = default;
    explicit TablePipeline(QStringList fields) : m_fields(std::move(fields)) {}

    void setFields(const QStringList &fields) { m_fields = fields; }
    QStringList fields() const { return m_fields; }
    void addRow(std::vector<QVariant> row);
    // Values by field name; missing names stay null.
    void addRow(const QVariantMap &row);
    void clear() { m_rows.clear(); m_pos = -1; }

    bool first() override;
    bool next() override;
    bool eof() const override;
    bool hasNext() override;
    int fieldIndex(const QString &name) const override;
    QVariant value(int field) const override;
    QVariant peekValue(int field) override;
    int rowCount() const override { return int(m_rows.size()); }
    int position() const override { return m_pos; }

private:
    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    int m_pos = -1;
};

} // namespace norva::report
